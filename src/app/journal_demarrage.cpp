#include "app/journal_demarrage.h"

#include <string>

#include "core/branding.h"
#include "platform/base.h"
#include "platform/journal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

namespace qova::app {
namespace {

// The system's name and release with the machine type, such as "Linux 6.1.0-18-amd64 (x86_64)".
std::string systeme() {
#ifdef _WIN32
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            return "Windows (AMD64)";
        case PROCESSOR_ARCHITECTURE_ARM64:
            return "Windows (ARM64)";
        default:
            return "Windows (x86)";
    }
#else
    utsname nom{};
    if (::uname(&nom) != 0) return "?";
    return std::string(nom.sysname) + " " + nom.release + " (" + nom.machine + ")";
#endif
}

}  // namespace

void journal_demarrage(const platform::Plateforme& plate) {
    auto journal = platform::journal("pinlet");
    journal->info("{} {} démarre — {} exécutable={}", core::PRODUCT_NAME, core::VERSION, systeme(),
                  platform::chemin_executable().string());
    journal->info("chemins : config={} données={} état={} journaux={}", plate.config_dir().string(),
                  plate.data_dir().string(), plate.state_dir().string(), plate.log_dir().string());
}

}  // namespace qova::app
