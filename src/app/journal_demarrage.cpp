#include "app/journal_demarrage.h"

#include <sys/utsname.h>

#include <filesystem>
#include <string>

#include "core/branding.h"
#include "platform/base.h"
#include "platform/journal.h"

namespace qova::app {
namespace {

std::string systeme() {
    utsname u{};
    if (::uname(&u) != 0) return "système inconnu";
    return std::string(u.sysname) + " " + u.release + " (" + u.machine + ")";
}

std::string executable() {
    std::error_code erreur;
    const auto chemin = std::filesystem::read_symlink("/proc/self/exe", erreur);
    return erreur ? "?" : chemin.string();
}

}  // namespace

void journal_demarrage(const platform::Plateforme& plate) {
    auto log = platform::journal("pinlet");
    log->info("{} {} démarre — {} exécutable={}", core::PRODUCT_NAME, core::VERSION, systeme(),
              executable());
    log->info("chemins : config={} données={} état={} journaux={}", plate.config_dir().string(),
              plate.data_dir().string(), plate.state_dir().string(), plate.log_dir().string());
}

}  // namespace qova::app
