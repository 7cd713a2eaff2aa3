#pragma once

namespace qova::ui::tk {
class Interpreteur;
}

namespace qova::ui {

// Test-only inspection, off unless the environment variable QOVA_INSPECTION names a file:
// each call then rewrites that file with one line per widget (path, class, viewable, screen
// x and y, width, height, text; tab-separated), so that end-to-end tests can click real
// buttons with xdotool. The file is replaced atomically.
void inspecter_si_demande(tk::Interpreteur& interp);

}  // namespace qova::ui
