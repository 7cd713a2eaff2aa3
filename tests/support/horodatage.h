#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/temps.h"

namespace qova::test {

// The instant a test writes as ISO text; text that does not read is a fault of the test.
inline core::Horodatage h(std::string_view texte) {
    const auto moment = core::horodatage_iso(texte);
    if (!moment) throw std::logic_error("horodatage d'essai illisible : " + std::string(texte));
    return *moment;
}

inline std::optional<core::Horodatage> h_ou_rien(const std::optional<std::string>& texte) {
    if (!texte) return std::nullopt;
    return h(*texte);
}

}  // namespace qova::test
