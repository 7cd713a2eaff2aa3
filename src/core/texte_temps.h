#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qova::core {

// Text primitives of the analyser. Every text given here is well-formed UTF-8 (utf8_repare).

// Without white space (as `sans_blancs` sees it) nor any of " ,.;:-" at either end, in any
// number and order: a view into `texte`.
std::string_view rogner_bords(std::string_view texte);

// Removes the bytes [debut, fin) from `texte`, the two sides joined as they are, then white
// space trimmed at both ends.
void couper(std::string& texte, std::size_t debut, std::size_t fin);

// Whether byte `i` of `texte` starts a word: it is the first, or follows an ASCII character
// that is no letter, digit or underscore (any other character answers no). The analyser cuts
// out of a sentence only whole time expressions, each starting at the start of a word and, when
// its last character is a letter or digit, ending at the end of one. So a word that starts in
// what is left started in the sentence too, and a letter or digit left is followed by what
// followed it in the sentence: what the time-hint pattern reads at a word's start there, it
// reads in the sentence.
bool debut_de_mot(std::string_view texte, std::size_t i);

// Whether `texte` holds a decimal digit of any script, as \d reads one.
bool contient_chiffre(std::string_view texte);

// The value of a run of decimal digits of any script («15», «١٥»); absent when it exceeds
// 10^15, far beyond any count of days the analyser can place.
std::optional<std::uint64_t> valeur_decimale(std::string_view chiffres);

}  // namespace qova::core
