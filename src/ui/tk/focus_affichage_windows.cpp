#include "ui/tk/focus_affichage.h"

namespace qova::ui::tk {

// Tk's Windows port keeps no record of the focus that a destroyed window could leave behind.
bool proteger_focus_affichage(Tcl_Interp*) {
    return false;
}

void retirer_protection_focus(Tcl_Interp*) {}

}  // namespace qova::ui::tk
