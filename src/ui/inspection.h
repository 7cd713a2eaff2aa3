#pragma once

namespace qova::ui::tk {
class Interpreteur;
}

namespace qova::ui {

// Test-only inspection, off unless the environment variable QOVA_INSPECTION names a file:
// each call then rewrites that file with one line per widget (path, class, viewable, screen
// x and y, width, height, text, the family its font really uses (empty without a font);
// tab-separated), and one line per menu entry ("menu#index",
// its type, its label), so that end-to-end tests can click real buttons and menu entries with
// xdotool, and a last line "focus", the widget holding the keyboard focus (empty when the
// application has none). The file is replaced atomically.
void inspecter_si_demande(tk::Interpreteur& interp);
// Whether QOVA_INSPECTION names a file.
bool inspection_demandee();

}  // namespace qova::ui
