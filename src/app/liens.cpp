#include "app/liens.h"

#include <cctype>
#include <exception>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#endif

#include "core/branding.h"
#include "platform/processus.h"

namespace qova::app {

std::string url_produit(std::optional<std::string_view> langue) {
    std::string code(langue.value_or("").substr(0, 2));
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& page : core::PRODUCT_URLS)
        if (page.langue == code) return std::string(page.url);
    return std::string(core::PRODUCT_URL_DEFAUT);
}

#ifdef _WIN32
bool ouvrir(const std::string& url) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
    if (n <= 0) return false;
    std::wstring large(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, large.data(), n);
    auto resultat = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", large.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return resultat > 32;
}
#else
bool ouvrir(const std::string& url) {
    try {
        // The address is one argument of a child started without a shell.
        const std::vector<std::string> argv{"xdg-open", url};
        platform::Processus::Options options;
        options.sortie = platform::Processus::Sortie::ignoree;
        options.erreurs = platform::Processus::Sortie::ignoree;
        options.sans_fenetre = true;
        platform::Processus enfant(argv, options);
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

}  // namespace qova::app
