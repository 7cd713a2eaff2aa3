#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/rappel.h"
#include "core/temps.h"
#include "ui/polices.h"
#include "ui/positions.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"
#include "ui/window_manager.h"

namespace qova::ui {

// The controller's operations the note window calls, on the user-interface thread. Each must
// return quickly: slow work goes to a background thread on the controller's side.
struct Rappels {
    std::function<void(const std::string& texte)> on_saisie;
    std::function<void(const std::string& id)> on_compris;
    std::function<void(const std::string& id)> on_supprimer;
    std::function<void(const std::string& id, int secondes)> on_reporter;
    std::function<void(const std::string& id, core::Instant moment)> on_reporter_a;
    std::function<void(const std::string& id, const std::string& texte)> on_modifier;
    std::function<void()> on_masquer;
    std::function<void(int direction)> on_nav;  // never called by the window itself
    std::function<void()> on_parametres;
    std::function<void()> on_micro;
};

// Window settings read from the configuration at start.
struct Reglages {
    int taille_police = 14;
    int largeur = 330;
    int hauteur = 470;
    std::string mode_fenetre = "auto";
};

// The permanent note window: a yellow sheet without a title bar showing, top to bottom, the
// input box, the reminders ringing now (as alert cards), those to come and the notes. It is
// created once per run and never destroyed, only hidden and shown.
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
                  const std::vector<core::Rappel>& notes) override;

    // The ringing reminders that fell due while the memo was away, with how late they were
    // then; their cards say so from the next `afficher` on.
    void marquer_retards(std::map<std::string, std::chrono::seconds> retards);

    void show() override;
    void hide() override;
    void raise_for_alert() override;
    void restore_position() override;
    void save_position() override;
    void startup() override;

    // A transient message in the status line, in green.
    void confirmer(const std::string& message, int duree_ms = 3500);
    // The listening indicator: blue band, red microphone, the listening message.
    void ecoute(bool active, const std::optional<std::string>& message = std::nullopt);
    // Shows the window and gives the input box real keyboard focus.
    void focus_saisie();
    // Appends dictated text to the input box after one space; nothing is submitted.
    void inserer_texte(const std::string& texte);
    // Re-labels after a language change and repaints the list.
    void retraduire();

    // Starts editing a reminder in the input box (the "✎" button).
    void demarrer_modification(const core::Rappel& rappel);
    void annuler_modification();
    const std::optional<std::string>& en_modification() const { return _edition; }

    // The mode actually applied: "splash" or "overrideredirect".
    const std::string& mode_fenetre() const { return mode_fenetre_; }

    // The widgets the controller, the inspection and the tests look at.
    const tk::Widget& fenetre() const { return fenetre_; }
    const tk::Widget& bande() const { return bande_; }
    const tk::Widget& liste() const { return liste_; }
    const tk::Widget& toile() const { return toile_; }
    const tk::Widget& barre_defil() const { return barre_defil_; }
    const tk::Widget& meta() const { return meta_; }
    const tk::Widget& saisie() const { return saisie_; }
    const tk::Widget& bouton_micro() const { return bouton_micro_; }
    const Polices& polices() const { return polices_; }
    // The snooze menu for a reminder id, at the pointer (also used by the card's button).
    void ouvrir_menu_report(const std::string& id);
    // The time dialog for a reminder id; returns its top-level window.
    tk::Widget ouvrir_dialogue_heure(const std::string& id);
    // The last snooze menu opened (tests read its entries).
    const tk::Widget& menu_report() const { return menu_report_; }
    bool urgent() const { return _urgent; }
    const std::optional<std::string>& suppression_armee() const { return _suppression_armee; }

  private:
    // Per list, (id, body, due_at, status, severity) of each reminder in order.
    using Signature =
        std::array<std::vector<std::tuple<std::string, std::string, std::optional<std::string>,
                                          std::string, std::string>>,
                   3>;

    // Construction.
    void _poser_icone();
    void _construire_bas();
    void _construire_saisie();
    void _construire_listes();
    void _lier_molette();
    void _lier_deplacement(const tk::Widget& zone);
    void _defilement_vu(double premier, double dernier);
    void _placeholder(bool montrer);
    void _echap();
    void _tout_selectionner();
    void _touche(const tk::Evenement& e);

    // One drawn element of the list: a section title, a line, a card or the empty-list text.
    // It is kept from one repaint to the next while what it shows (`contenu`) is unchanged, so
    // a change touches only the elements it concerns and the list never goes blank.
    struct Element {
        std::string cle;      // "titre:…", "ligne:<id>", "carte:<id>", "vide"
        std::string contenu;  // everything it shows, joined
        tk::Widget widget;
        tk::Options emballage;  // its pack options
    };
    struct Plan {
        std::string cle, contenu;
        std::function<tk::Widget()> creer;
        tk::Options emballage;
    };

    // Drawing the list.
    void _peindre();
    void _disposer(std::vector<Plan> plan);
    void _page_suivante();
    tk::Widget _titre_section(const std::string& texte, const char* couleur);
    tk::Widget _ligne(const core::Rappel& rappel, const std::string& quand);
    tk::Widget _carte(const core::Rappel& rappel);
    std::string _retard(const std::string& id) const;
    void _actions_discretes(const tk::Widget& rangee, const core::Rappel& rappel, const char* fond);
    int _largeur() const;
    void _statut(const std::string& message, const std::string& couleur);

    // Alerts.
    void _supprimer_clic(const std::string& id, const tk::Widget& bouton);
    void _annuler_suppression();
    void _clignoter(int n);
    void _urgence(bool active);
    void _battre();
    void _placer_dialogue(const tk::Widget& dialogue);
    void _valider_heure(const std::string& id, const tk::Widget& dialogue, const tk::Widget& champ,
                        const tk::Widget& erreur);

    // Placement.
    void _presse(const tk::Evenement& e);
    void _glisse(const tk::Evenement& e);
    void _relache();
    void _presse_poignee(const tk::Evenement& e);
    void _glisse_poignee(const tk::Evenement& e);
    void _valider_saisie();
    // A timer that does nothing once the window is gone.
    tk::Minuteur _apres(int ms, std::function<void()> action);

    tk::Interpreteur& tk_;
    Positions& positions_;
    Rappels rappels_;
    Reglages reglages_;
    std::string mode_fenetre_;
    Polices polices_;

    tk::Widget fenetre_, papier_, bande_, bas_, contenu_, meta_, poignee_, bouton_micro_;
    tk::Widget face_saisie_, lbl_question_, saisie_, btn_valider_, lbl_edition_,
        btn_annuler_edition_;
    tk::Widget toile_, barre_defil_, liste_, menu_report_;
    bool barre_visible_ = false;
    double vue_premier_ = 0.0, vue_dernier_ = 1.0;

    std::vector<core::Rappel> _sonnent, _a_venir, _notes;
    std::map<std::string, std::chrono::seconds> _retards;
    std::vector<Element> elements_;
    // How many lines (upcoming, then notes) the list builds: the next page is built when the
    // view reaches the end, so a thousand reminders cost a page of widgets until scrolled to.
    static constexpr std::size_t LIGNES_PAR_PAGE = 30;  // a few screens of the default window
    std::size_t _lignes_permises = LIGNES_PAR_PAGE;
    std::size_t _lignes_cachees = 0;
    bool _page_demandee = false;
    std::optional<Signature> _signature;
    int _jour_peint = 0;  // the local day of the last paint, as yyyymmdd

    std::pair<int, int> defaut;
    std::optional<std::pair<int, int>> _drag;
    std::optional<std::tuple<int, int, int, int>> _resize;
    std::optional<tk::Minuteur> _repeindre_apres;
    std::optional<tk::Minuteur> _confirmation;
    std::optional<std::string> _edition;
    bool _vide = false;
    bool _ecoute = false;
    std::optional<std::string> _suppression_armee;
    std::optional<tk::Minuteur> _suppression_apres;
    std::optional<tk::Widget> _bouton_suppression;
    bool _urgent = false;
    std::optional<tk::Minuteur> _urgent_apres;
    // Cleared at destruction: timers and listeners still pending then do nothing.
    std::shared_ptr<bool> vivant_ = std::make_shared<bool>(true);
};

}  // namespace qova::ui
