/*
 * Converts a UTF-8 address to UTF-16 and has the shell open it with the program registered for it.
 */
#include "platform/network/navigateur.h"

#include <windows.h>
// shellapi.h needs what windows.h declares first.
#include <shellapi.h>

#include <string>

namespace qova::platform {

bool ouvrir_adresse(const std::string& url) {
    // Length -1 makes n include the terminating null.
    const int n = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
    if (n <= 0) return false;
    std::wstring large(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, large.data(), n);
    auto resultat = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", large.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success by a value above 32.
    return resultat > 32;
}

}  // namespace qova::platform
