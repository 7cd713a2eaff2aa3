#pragma once

#include <string>
#include <string_view>

namespace qova::ui {

// The text as the window draws it: composed (NFC), so that "e" followed by a combining acute
// draws as one "é" rather than a letter and a floating accent. Stored text is never changed;
// text that is not valid UTF-8 is returned as it is.
std::string forme_affichee(std::string_view texte);

}  // namespace qova::ui
