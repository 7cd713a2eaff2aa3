/*
 * Turns the language text stored by the installer into one of three codes, ignoring case.
 */
#include "platform/system/windows.h"

#include <algorithm>
#include <cctype>

namespace qova::platform {

std::optional<std::string> code_langue_installateur(const std::string& valeur) {
    std::string texte = valeur;
    std::transform(texte.begin(), texte.end(), texte.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "spanish" needs its own test, since its first two letters match no code. "es-MX" falls
    // through to the prefix test and gives "es"; empty text gives no value.
    if (texte == "french") return "fr";
    if (texte == "english") return "en";
    if (texte == "spanish") return "es";
    const std::string debut = texte.substr(0, 2);
    if (debut == "fr" || debut == "en" || debut == "es") return debut;
    return std::nullopt;
}

}  // namespace qova::platform
