#include "app/echappement.h"

#include <fmt/format.h>

#include <algorithm>

namespace qova::app {

std::string controles_echappes(std::string_view texte) {
    // Most texts hold nothing to escape: their first byte that may need it, copied up to it.
    const auto debut = std::find_if(texte.begin(), texte.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f || c == 0xc2;
    });
    std::string out(texte.begin(), debut);
    if (debut == texte.end()) return out;
    out.reserve(texte.size() + 8);
    for (auto i = static_cast<std::size_t>(debut - texte.begin()); i < texte.size(); ++i) {
        const auto c = static_cast<unsigned char>(texte[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else if (c == 0xc2 && i + 1 < texte.size() &&
                 static_cast<unsigned char>(texte[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(texte[i + 1]) <= 0x9f)
            // U+0080 to U+009F: the 8-bit controls, CSI among them.
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(texte[++i]));
        else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace qova::app
