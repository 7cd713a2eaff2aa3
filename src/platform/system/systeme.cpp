/*
 * Describes the running system in one line and names the calling thread, choosing the system calls
 * at compile time.
 */
#include "platform/system/systeme.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sys/utsname.h>
#endif

namespace qova::platform {

std::string description_systeme() {
#ifdef _WIN32
    SYSTEM_INFO info{};
    // A 32-bit process on 64-bit Windows would be told x86 by GetSystemInfo; this call reports
    // AMD64.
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

// Linux refuses a longer name outright instead of shortening it, hence the cut.
void nommer_fil([[maybe_unused]] const std::string& nom) {
#if defined(__linux__)
    // The system keeps 15 bytes.
    pthread_setname_np(pthread_self(), nom.substr(0, 15).c_str());
#endif
}

}  // namespace qova::platform
