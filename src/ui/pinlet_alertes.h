#pragma once

#include <optional>
#include <string>

#include "ui/minuteries.h"
#include "ui/pinlet_rappels.h"
#include "ui/polices.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::ui {

// What the note does about ringing reminders: the cards' actions (the two-click deletion, the
// snooze menu, the time dialog), the band that flashes when one rings and beats while an
// urgent one does.
class Alertes {
  public:
    // `bande`: the coloured band at the top of the note; `toile`: the list, which the time
    // dialog covers.
    Alertes(tk::Interpreteur& tk, const tk::Widget& fenetre, const tk::Widget& bande,
            const tk::Widget& toile, const Polices& polices, const Rappels& rappels);
    ~Alertes();
    Alertes(const Alertes&) = delete;
    Alertes& operator=(const Alertes&) = delete;

    // The first click arms the deletion of `id` (the button asks to confirm), a second one
    // within a few seconds deletes it.
    void supprimer_clic(const std::string& id, const tk::Widget& bouton);
    void _annuler_suppression();
    // The snooze menu for a reminder id, at the pointer.
    void ouvrir_menu_report(const std::string& id);
    // The time dialog for a reminder id; returns its top-level window.
    tk::Widget ouvrir_dialogue_heure(const std::string& id);
    // The window above the others for a moment, the band flashing.
    void signaler();
    // The band beats while an urgent reminder rings.
    void urgence(bool active);
    // While listening the band is blue and does not beat.
    void ecoute(bool active) { ecoute_ = active; }

    const tk::Widget& menu_report() const { return menu_report_; }
    bool urgent() const { return urgent_; }
    const std::optional<std::string>& suppression_armee() const { return suppression_armee_; }

  private:
    void _clignoter(int n);
    void _battre();
    void _placer_dialogue(const tk::Widget& dialogue);
    void _valider_heure(const std::string& id, const tk::Widget& dialogue, const tk::Widget& champ,
                        const tk::Widget& erreur);

    tk::Interpreteur& tk_;
    tk::Widget fenetre_, bande_, toile_, menu_report_;
    const Polices& polices_;
    const Rappels& rappels_;
    std::optional<std::string> suppression_armee_;
    std::optional<tk::Minuteur> suppression_apres_;
    std::optional<tk::Widget> bouton_suppression_;
    bool urgent_ = false;
    bool ecoute_ = false;
    std::optional<tk::Minuteur> urgent_apres_;
    Minuteries minuteries_;
};

}  // namespace qova::ui
