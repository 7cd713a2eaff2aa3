#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/rappel.h"
#include "ui/polices.h"
#include "ui/tk/widget.h"

namespace qova::ui {

// What the input box asks of the rest of the window.
struct ActionsSaisie {
    std::function<void(const std::string& texte)> on_saisie;
    std::function<void(const std::string& id, const std::string& texte)> on_modifier;
    // A message for the status line (an empty submission).
    std::function<void(const std::string& message, int duree_ms)> confirmer;
};

// The input box at the top of the note: the question, the text box with its placeholder, the
// submit button, and the editing mode the "✎" button starts.
class ZoneSaisie {
  public:
    ZoneSaisie(const tk::Widget& parent, const tk::Widget& fenetre, const Polices& polices,
               ActionsSaisie actions);
    ZoneSaisie(const ZoneSaisie&) = delete;
    ZoneSaisie& operator=(const ZoneSaisie&) = delete;

    // Puts the reminder's text in the box, the submit button saving it.
    void demarrer_modification(const core::Rappel& rappel);
    void annuler_modification();
    const std::optional<std::string>& en_modification() const { return edition_; }
    // Appends dictated text after one space; nothing is submitted.
    void inserer_texte(const std::string& texte);
    // Real keyboard focus in the box, its placeholder gone.
    void prendre_focus();
    void retraduire();

    const tk::Widget& saisie() const { return saisie_; }

  private:
    void _placeholder(bool montrer);
    void _echap();
    void _tout_selectionner();
    void _touche(const tk::Evenement& e);
    void _valider_saisie();
    void _lier_touches();

    tk::Widget fenetre_;
    const Polices& polices_;
    ActionsSaisie actions_;
    tk::Widget face_saisie_, lbl_question_, saisie_, btn_valider_, lbl_edition_,
        btn_annuler_edition_;
    std::optional<std::string> edition_;
    bool vide_ = false;  // the box shows the placeholder
};

}  // namespace qova::ui
