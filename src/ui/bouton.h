#pragma once

#include <functional>
#include <string>

#include "ui/couleurs.h"
#include "ui/tk/widget.h"

namespace qova::ui {

// A text label acting as a flat button on its parent's background: hand cursor, a left click
// runs `action`, the background lightens while the pointer is over it.
tk::Widget _bouton(const tk::Widget& parent, const std::string& texte, const std::string& couleur,
                   std::function<void()> action, const std::string& police);

}  // namespace qova::ui
