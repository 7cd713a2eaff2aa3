/*
 * Finds the full path of a loaded module, or of the running program when given a null handle, and
 * builds the quoted UTF-8 command line that starts the program again with `run`. The path lookups
 * report failure as an empty path; only the command line builder turns that into an exception.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/system/base.h"
#include "platform/system/windows.h"

namespace fs = std::filesystem;

namespace qova::platform {

fs::path chemin_du_module(void* module) {
    std::wstring chemin(MAX_PATH, L'\0');
    for (;;) {
        const DWORD longueur = ::GetModuleFileNameW(static_cast<HMODULE>(module), chemin.data(),
                                                    static_cast<DWORD>(chemin.size()));
        if (longueur == 0) return {};
        // A result that fills the buffer means the path was cut. A 300-character path first
        // returns 260, the buffer doubles to 520, and the next call returns 300, which fits.
        if (longueur < chemin.size()) {
            chemin.resize(longueur);
            return fs::path(chemin);
        }
        chemin.resize(chemin.size() * 2);
    }
}

fs::path chemin_executable() {
    return chemin_du_module(nullptr);
}

std::string commande_lancement() {
    const fs::path chemin = chemin_executable();
    if (chemin.empty())
        throw fs::filesystem_error(
            "GetModuleFileNameW",
            std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
    // A Windows path cannot hold a double quote, so quoting alone keeps blanks safe.
    const std::u8string utf8 = chemin.u8string();
    return "\"" + std::string(utf8.begin(), utf8.end()) + "\" run";
}

}  // namespace qova::platform
