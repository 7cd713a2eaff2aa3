#include "core/texte_temps.h"

#include "core/motifs_temps.h"
#include "core/texte.h"

namespace qova::core {
namespace {

bool suite(unsigned char octet) {
    return (octet & 0xC0) == 0x80;
}

std::size_t debut_du_precedent(std::string_view texte, std::size_t fin) {
    std::size_t i = fin - 1;
    while (i > 0 && suite(static_cast<unsigned char>(texte[i]))) --i;
    return i;
}

// Whether an ASCII character is one of `bord`'s: white space, the separators below
// U+0020, or one of ",.;:-". Most edges are ASCII, and this answer needs no search.
bool bord_ascii(char c) {
    return (c >= '\t' && c <= '\r') || (c >= '\x1C' && c <= ' ') || c == ',' || c == '.' ||
           c == ';' || c == ':' || c == '-';
}

// Bytes of the character at `i` when `caractere` matches it, else 0.
std::size_t longueur_si(const Motif& caractere, std::string_view texte, std::size_t i) {
    const auto c = caractere.chercher(texte, i);
    return c ? c->fin() - c->debut() : 0;
}

// Bytes of the edge character at `i`, 0 when it is none.
std::size_t longueur_bord(std::string_view texte, std::size_t i) {
    if (static_cast<unsigned char>(texte[i]) < 0x80) return bord_ascii(texte[i]) ? 1 : 0;
    return longueur_si(motifs_temps().bord, texte, i);
}

char32_t point_de_code(std::string_view texte, std::size_t i, std::size_t& longueur) {
    const auto premier = static_cast<unsigned char>(texte[i]);
    longueur = premier < 0x80 ? 1 : premier < 0xE0 ? 2 : premier < 0xF0 ? 3 : 4;
    char32_t cp = longueur == 1 ? premier : premier & (0x7F >> longueur);
    for (std::size_t k = 1; k < longueur; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(texte[i + k]) & 0x3F);
    }
    return cp;
}

std::string en_utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

bool est_chiffre(char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // not encodable, never a digit
    const std::string s = en_utf8(cp);
    return longueur_si(motifs_temps().chiffre, s, 0) == s.size();
}

// Unicode lays out every script's digits as runs of ten, zero to nine, with nothing but digit
// runs next to each other: a digit's value is its distance, modulo ten, to the first digit of
// the unbroken block of digits it sits in.
unsigned valeur_chiffre(char32_t cp) {
    if (cp >= U'0' && cp <= U'9') return cp - U'0';
    char32_t premier = cp;
    while (premier > 0 && est_chiffre(premier - 1)) --premier;
    return (cp - premier) % 10;
}

}  // namespace

std::string_view rogner_bords(std::string_view texte) {
    std::size_t debut = 0;
    while (debut < texte.size()) {
        const std::size_t n = longueur_bord(texte, debut);
        if (n == 0) break;
        debut += n;
    }
    std::size_t fin = texte.size();
    while (fin > debut) {
        const std::size_t precedent = debut_du_precedent(texte, fin);
        if (longueur_bord(texte, precedent) != fin - precedent) break;
        fin = precedent;
    }
    return texte.substr(debut, fin - debut);
}

void couper(std::string& texte, std::size_t debut, std::size_t fin) {
    texte.erase(debut, fin - debut);
    const std::string_view garde = blancs_otes(texte);
    const auto avant = static_cast<std::size_t>(garde.data() - texte.data());
    texte.erase(avant + garde.size());
    texte.erase(0, avant);
}

bool debut_de_mot(std::string_view texte, std::size_t i) {
    if (i == 0) return true;
    const char avant = texte[i - 1];
    const bool mot = (avant >= 'a' && avant <= 'z') || (avant >= 'A' && avant <= 'Z') ||
                     (avant >= '0' && avant <= '9') || avant == '_';
    return static_cast<unsigned char>(avant) < 0x80 && !mot;
}

bool contient_chiffre(std::string_view texte) {
    if (texte.find_first_of("0123456789") != std::string_view::npos) return true;
    // Other scripts' digits lie beyond ASCII: only a character starting there needs the pattern.
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (static_cast<unsigned char>(texte[i]) >= 0xC0 &&
            longueur_si(motifs_temps().chiffre, texte, i) > 0)
            return true;
    }
    return false;
}

std::optional<std::uint64_t> valeur_decimale(std::string_view chiffres) {
    constexpr std::uint64_t plafond = 1'000'000'000'000'000;
    std::uint64_t valeur = 0;
    for (std::size_t i = 0, n = 0; i < chiffres.size(); i += n) {
        valeur = valeur * 10 + valeur_chiffre(point_de_code(chiffres, i, n));
        if (valeur > plafond) return std::nullopt;
    }
    return valeur;
}

}  // namespace qova::core
