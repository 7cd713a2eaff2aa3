#pragma once

#include "ui/tk/widget.h"

namespace qova::ui {

// The note window's vertical scrollbar: a thin ttk scrollbar whose thumb, drawn from an image
// of the shadow colour, never gets shorter than POUCE_MIN px (ttk takes the thumb element's
// requested size as its minimum; Tk's classic scrollbar has a 5-px minimum and no option).
inline constexpr int LARGEUR_BARRE = 8;
inline constexpr int POUCE_MIN = 24;
// The style, and the image the thumb is drawn from, both made once per interpreter.
inline constexpr const char* STYLE_BARRE = "Memo.Vertical.TScrollbar";
inline constexpr const char* IMAGE_POUCE = "qova_pouce";

// A scrollbar child of `parent` that scrolls `cible` vertically.
tk::Widget barre_defilement(const tk::Widget& parent, const tk::Widget& cible);

}  // namespace qova::ui
