#include "platform/network/navigateur.h"

#include <chrono>
#include <exception>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs what windows.h declares first.
#include <shellapi.h>
#endif

#include "platform/processes/processus.h"

namespace qova::platform {

#ifdef _WIN32
bool ouvrir_adresse(const std::string& url) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
    if (n <= 0) return false;
    std::wstring large(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, large.data(), n);
    auto resultat = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", large.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return resultat > 32;
}
#else
bool ouvrir_adresse(const std::string& url) {
    try {
        // The address is one argument of a child started without a shell.
        const std::vector<std::string> argv{"xdg-open", url};
        Processus::Options options;
        options.sortie = Processus::Sortie::ignoree;
        options.erreurs = Processus::Sortie::ignoree;
        options.sans_fenetre = true;
        Processus enfant(argv, options);
        // xdg-open hands the address over and ends; a browser it starts lives on.
        auto status = enfant.attendre(std::chrono::seconds(10));
        if (!status) {
            enfant.detacher();
            return true;
        }
        return *status == 0;
    } catch (const std::exception&) {
        return false;
    }
}
#endif

}  // namespace qova::platform
