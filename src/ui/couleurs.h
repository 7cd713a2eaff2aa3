#pragma once

namespace qova::ui {

// Every background and text of the note window takes one of these.
inline constexpr const char* PAPIER = "#FFE97A";
inline constexpr const char* PAPIER_HAUT = "#F7DC5C";
inline constexpr const char* OMBRE = "#B9A84A";
inline constexpr const char* CARTE = "#FFF4B0";
inline constexpr const char* LIGNE = "#EAD766";
inline constexpr const char* ENCRE = "#2B2418";
inline constexpr const char* ENCRE_DOUCE = "#6B5A1E";
inline constexpr const char* VERT = "#2E7D32";
inline constexpr const char* ROUGE = "#B3261E";
inline constexpr const char* BLEU = "#5B8DEF";

// Colours of the input area that have no name of their own.
inline constexpr const char* COULEUR_PLACEHOLDER = "#A89B6A";
inline constexpr const char* COULEUR_ECOUTE = "#2F5FBF";
// The settings window and the assistant add these.
inline constexpr const char* GRIS = "#555";
inline constexpr const char* ORANGE = "#8a6d00";
inline constexpr const char* LIEN = "#1F5278";

}  // namespace qova::ui
