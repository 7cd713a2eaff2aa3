#include "core/texte.h"

#include <array>

namespace qova::core {

namespace {

// The white-space characters of Unicode, as UTF-8 byte sequences.
constexpr std::array<std::string_view, 19> ESPACES_UNICODE{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

bool blanc_ascii(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1C' && c <= '\x1F');
}

// Length of the blank starting at the front of `texte`, 0 when it does not start with one.
size_t blanc_devant(std::string_view texte) {
    if (texte.empty()) return 0;
    // An ASCII character is a blank or nothing: no Unicode space starts with one.
    if (static_cast<unsigned char>(texte.front()) < 0x80) return blanc_ascii(texte.front());
    for (auto espace : ESPACES_UNICODE)
        if (texte.starts_with(espace)) return espace.size();
    return 0;
}

size_t blanc_derriere(std::string_view texte) {
    if (texte.empty()) return 0;
    if (static_cast<unsigned char>(texte.back()) < 0x80) return blanc_ascii(texte.back());
    for (auto espace : ESPACES_UNICODE)
        if (texte.ends_with(espace)) return espace.size();
    return 0;
}

}  // namespace

std::string_view blancs_otes(std::string_view texte) {
    while (size_t n = blanc_devant(texte)) texte.remove_prefix(n);
    while (size_t n = blanc_derriere(texte)) texte.remove_suffix(n);
    return texte;
}

std::string sans_blancs(std::string_view texte) {
    return std::string(blancs_otes(texte));
}

}  // namespace qova::core
