#pragma once

// Internal to src/ui/tk: the crossing of text between C++ (UTF-8) and Tcl's own form, where
// characters outside the BMP are surrogate pairs. Raw 4-byte UTF-8 handed to Tcl mis-indexes
// the text widget, so every string goes through Tcl's "utf-8" encoding both ways.

#include <string>
#include <string_view>

#include <tcl.h>

#include "ui/tk/interpreteur.h"

namespace qova::ui::tk::detail {

// Loads Tcl's encodings once per process (must precede the first interpreter).
void initialiser_tcl();

Tcl_Obj* vers_obj(const Valeur& valeur);
Tcl_Obj* vers_obj(std::string_view texte);
std::string depuis_obj(Tcl_Obj* obj);
std::string depuis_tcl(const char* texte, int longueur = -1);

// The interpreter's result as UTF-8.
std::string resultat(Tcl_Interp* interp);

}  // namespace qova::ui::tk::detail
