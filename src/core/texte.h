#pragma once

#include <string>
#include <string_view>

namespace qova::core {

// `texte` without the white space at both ends, Unicode spaces included (a no-break space
// typed before a colon is still a blank to the user).
std::string sans_blancs(std::string_view texte);

// The same, as a view into `texte`.
std::string_view blancs_otes(std::string_view texte);

}  // namespace qova::core
