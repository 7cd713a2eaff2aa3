/*
 * Cuts and counts UTF-8 text by the bytes that start a character, those not of the form 10xxxxxx.
 */
#include "core/caracteres.h"

#include <algorithm>

namespace qova::core {
namespace {

bool debut_de_caractere(char octet) {
    return (static_cast<unsigned char>(octet) & 0xC0) != 0x80;
}

}  // namespace

std::string premiers_caracteres(std::string_view texte, std::size_t n) {
    std::size_t i = 0;
    // Stops on the first byte of character n + 1, so that the n-th keeps all its bytes: «été» with
    // n = 1 stops at i = 2.
    for (std::size_t compte = 0; i < texte.size(); ++i)
        if (debut_de_caractere(texte[i]) && compte++ == n) break;
    return std::string(texte.substr(0, i));
}

std::string derniers_caracteres(std::string_view texte, std::size_t n) {
    std::size_t i = texte.size();
    // Going backwards, a character counts once its first byte is reached, so i never rests inside
    // one.
    for (std::size_t compte = 0; i > 0 && compte < n;)
        if (debut_de_caractere(texte[--i])) ++compte;
    return std::string(texte.substr(i));
}

std::size_t nombre_caracteres(std::string_view texte) {
    return static_cast<std::size_t>(std::count_if(texte.begin(), texte.end(), debut_de_caractere));
}

std::string abreger(std::string_view texte, std::size_t n) {
    if (nombre_caracteres(texte) <= n) return std::string(texte);
    return premiers_caracteres(texte, n > 0 ? n - 1 : 0) + "…";
}

}  // namespace qova::core
