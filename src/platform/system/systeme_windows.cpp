/*
 * Answers the questions of systeme.h on Windows, where thread names are neither set nor reported.
 */
#include "platform/system/systeme.h"

#include <windows.h>

namespace qova::platform {

std::string_view systeme() {
    return "windows";
}

std::string description_systeme() {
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
}

void nommer_fil(const std::string&) {}

std::string nom_systeme_du_fil() {
    return {};
}

std::string langue_interface_systeme() {
    // The low byte of the language identifier gives the language and the rest its regional
    // variant: 0x080A, Mexican Spanish, masks to 0x0A = 10 and gives "es".
    switch (GetUserDefaultUILanguage() & 0xFF) {
        case 12:
            return "fr";
        case 9:
            return "en";
        case 10:
            return "es";
        default:
            return {};
    }
}

// The system's heap gives its free pages back on its own.
bool rendre_memoire() {
    return true;
}

}  // namespace qova::platform
