#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rappel.h"
#include "ui/minuteries.h"
#include "ui/pinlet_alertes.h"
#include "ui/pinlet_liste.h"
#include "ui/pinlet_placement.h"
#include "ui/pinlet_rappels.h"
#include "ui/pinlet_saisie.h"
#include "ui/polices.h"
#include "ui/positions.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"
#include "ui/window_manager.h"

namespace qova::ui {

// The permanent note window: a yellow sheet without a title bar showing, top to bottom, the
// input box, the reminders ringing now (as alert cards), those to come and the notes. It is
// created once per run and never destroyed, only hidden and shown. It builds the sheet, its
// bottom bar and status line, and wires the parts that each own one area: the input box, the
// list, the alerts and the placement.
class PinletPrincipal : public WindowManager {
  public:
    PinletPrincipal(tk::Interpreteur& racine, Positions& positions, Rappels rappels,
                    Reglages reglages = {});
    ~PinletPrincipal() override;
    PinletPrincipal(const PinletPrincipal&) = delete;
    PinletPrincipal& operator=(const PinletPrincipal&) = delete;

    // The three lists in display order; the list is rebuilt only when their content changed.
    void afficher(const std::vector<core::Rappel>& sonnent,
                  const std::vector<core::Rappel>& a_venir,
                  const std::vector<core::Rappel>& notes) override {
        liste_->afficher(sonnent, a_venir, notes);
    }

    // The ringing reminders that fell due while the memo was away, with how late they were
    // then; their cards say so from the next `afficher` on.
    void marquer_retards(std::map<std::string, std::chrono::seconds> retards) {
        liste_->marquer_retards(std::move(retards));
    }

    void show() override { placement_->show(); }
    void hide() override { placement_->hide(); }
    void raise_for_alert() override;
    void restore_position() override { placement_->restore_position(); }
    void save_position() override { placement_->save_position(); }
    void startup() override;

    // A transient message in the status line, in green.
    void confirmer(const std::string& message, int duree_ms = 3500);
    // The listening indicator: blue band, red microphone, the listening message.
    void ecoute(bool active, const std::optional<std::string>& message = std::nullopt);
    // Shows the window and gives the input box real keyboard focus.
    void focus_saisie();
    // Appends dictated text to the input box after one space; nothing is submitted.
    void inserer_texte(const std::string& texte) { saisie_->inserer_texte(texte); }
    // Re-labels after a language change and repaints the list.
    void retraduire();

    // Starts editing a reminder in the input box (the "✎" button).
    void demarrer_modification(const core::Rappel& rappel);
    void annuler_modification() { saisie_->annuler_modification(); }
    const std::optional<std::string>& en_modification() const { return saisie_->en_modification(); }

    // The mode actually applied: "splash" or "overrideredirect".
    const std::string& mode_fenetre() const { return placement_->mode_fenetre(); }

    // The widgets the controller, the inspection and the tests look at.
    const tk::Widget& fenetre() const { return fenetre_; }
    const tk::Widget& bande() const { return bande_; }
    const tk::Widget& liste() const { return liste_->liste(); }
    const tk::Widget& toile() const { return liste_->toile(); }
    const tk::Widget& barre_defil() const { return liste_->barre_defil(); }
    const tk::Widget& meta() const { return meta_; }
    const tk::Widget& saisie() const { return saisie_->saisie(); }
    const tk::Widget& bouton_micro() const { return bouton_micro_; }
    const Polices& polices() const { return polices_; }
    // The snooze menu for a reminder id, at the pointer (also used by the card's button).
    void ouvrir_menu_report(const std::string& id) { alertes_->ouvrir_menu_report(id); }
    // The time dialog for a reminder id; returns its top-level window.
    tk::Widget ouvrir_dialogue_heure(const std::string& id) {
        return alertes_->ouvrir_dialogue_heure(id);
    }
    // The last snooze menu opened (tests read its entries).
    const tk::Widget& menu_report() const { return alertes_->menu_report(); }
    bool urgent() const { return alertes_->urgent(); }
    const std::optional<std::string>& suppression_armee() const {
        return alertes_->suppression_armee();
    }

  private:
    void _poser_icone();
    void _construire_bas();
    void _construire_parties();
    int _largeur() const;
    void _statut(const std::string& message, const std::string& couleur);

    tk::Interpreteur& tk_;
    Rappels rappels_;
    Reglages reglages_;
    Polices polices_;

    tk::Widget fenetre_, papier_, bande_, bas_, contenu_, meta_, bouton_micro_;
    std::optional<tk::Minuteur> confirmation_;
    Minuteries minuteries_;

    // Built once the sheet exists, in this order; each owns its widgets and state.
    std::unique_ptr<PlacementPinlet> placement_;
    std::unique_ptr<ZoneSaisie> saisie_;
    std::unique_ptr<ListeRappels> liste_;
    std::unique_ptr<Alertes> alertes_;
};

}  // namespace qova::ui
