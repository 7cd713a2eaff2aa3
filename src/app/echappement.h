#pragma once

#include <string>
#include <string_view>

namespace qova::app {

// The text with its control characters written as escapes ("\n", "\t", "\x1b", "\u009b"), so
// that one value stays on one terminal line and never sends the terminal a command. Other
// characters, and bytes that are not UTF-8, pass unchanged.
std::string controles_echappes(std::string_view texte);

}  // namespace qova::app
