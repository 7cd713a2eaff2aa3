#pragma once

#include <functional>
#include <string>

#include "ui/couleurs.h"
#include "ui/tk/widget.h"

namespace qova::ui {

// A text label acting as a flat button: hand cursor, a left click runs `action`, the
// background lightens while the pointer is over it.
tk::Widget _bouton(const tk::Widget& parent, const std::string& texte, const std::string& couleur,
                   std::function<void()> action, const std::string& police,
                   const std::string& fond = PAPIER);

}  // namespace qova::ui
