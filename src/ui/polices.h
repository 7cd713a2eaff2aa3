#pragma once

#include <array>
#include <string>

#include "ui/tk/interpreteur.h"

namespace qova::ui {

// Handwriting-like families first, in order of preference; DejaVu Sans as the plain last resort.
inline constexpr std::array<const char*, 6> _POLICES = {
    "Patrick Hand", "Segoe Print", "Comic Sans MS", "Purisa", "Kalam", "DejaVu Sans"};

// Makes the handwriting fonts shipped with the program (fonts/*.ttf of the resources) visible to
// the toolkit, once per process, so that the first family of _POLICES is really there.
void enregistrer_polices_embarquees();

// The four fonts of the note window, derived from the main size, in the first family of
// _POLICES the system has, else in the toolkit's default family; their names.
struct Polices {
    std::string police, petite, titre, section;
};
Polices creer_polices(tk::Interpreteur& tk, int taille_police);

}  // namespace qova::ui
