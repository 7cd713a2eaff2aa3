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

// The value of a run of decimal digits of any script («15», «١٥»); absent when it exceeds
// 10^15, far beyond any count of days the analyser can place.
std::optional<std::uint64_t> valeur_decimale(std::string_view chiffres);

}  // namespace qova::core
