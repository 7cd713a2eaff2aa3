#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/rappel.h"
#include "ui/minuteries.h"
#include "ui/polices.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::ui {

// What the rows and cards of the list ask of the rest of the window.
struct ActionsListe {
    std::function<void(const std::string& id, const tk::Widget& bouton)> supprimer;  // "🗑"
    std::function<void(const core::Rappel& rappel)> modifier;                        // "✎"
    std::function<void(const std::string& id)> compris;
    std::function<void(const std::string& id)> reporter;  // opens the snooze menu
    // At each paint: whether an urgent reminder is ringing.
    std::function<void(bool urgent)> urgence;
    // The window's width now.
    std::function<int()> largeur;
};

// The scrolled list under the input box: the reminders ringing now (as alert cards), those to
// come and the notes, built a page at a time and repainted only where something changed.
class ListeRappels {
  public:
    ListeRappels(tk::Interpreteur& tk, const tk::Widget& parent, const tk::Widget& fenetre,
                 const Polices& polices, ActionsListe actions);
    ListeRappels(const ListeRappels&) = delete;
    ListeRappels& operator=(const ListeRappels&) = delete;

    // The three lists in display order; the list is repainted only when their content
    // changed, or when the day did (labels say "today" and "tomorrow").
    void afficher(const std::vector<core::Rappel>& sonnent,
                  const std::vector<core::Rappel>& a_venir, const std::vector<core::Rappel>& notes);
    // How late each ringing reminder fell due; its card says so from the next `afficher` on.
    void marquer_retards(std::map<std::string, std::chrono::seconds> retards);
    // Repaints now (language or width changed).
    void _peindre();

    const tk::Widget& liste() const { return liste_; }
    const tk::Widget& toile() const { return toile_; }
    const tk::Widget& barre_defil() const { return barre_defil_; }

  private:
    // Per list, (id, body, due_at, status, severity) of each reminder in order.
    using Signature =
        std::array<std::vector<std::tuple<std::string, std::string, std::optional<core::Horodatage>,
                                          core::Statut, core::Niveau>>,
                   3>;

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

    void _construire(const tk::Widget& parent);
    void _lier_molette(const tk::Widget& fenetre);
    void _defilement_vu(double premier, double dernier);
    void _disposer(std::vector<Plan> plan);
    void _page_suivante();
    tk::Widget _titre_section(const std::string& texte, const char* couleur);
    tk::Widget _ligne(const core::Rappel& rappel, const std::string& quand);
    tk::Widget _carte(const core::Rappel& rappel);
    std::string _retard(const std::string& id) const;
    // The bin and pencil buttons of a line or card, made but not yet placed.
    std::pair<tk::Widget, tk::Widget> _actions_discretes(const tk::Widget& parent,
                                                         const core::Rappel& rappel);
    int _largeur() const { return actions_.largeur(); }

    tk::Interpreteur& tk_;
    const Polices& polices_;
    ActionsListe actions_;
    tk::Widget toile_, barre_defil_, liste_;
    bool barre_visible_ = false;
    double vue_premier_ = 0.0, vue_dernier_ = 1.0;

    std::vector<core::Rappel> sonnent_, a_venir_, notes_;
    std::map<std::string, std::chrono::seconds> retards_;
    std::vector<Element> elements_;
    // How many lines (upcoming, then notes) the list builds: the next page is built when the
    // view reaches the end, so a thousand reminders cost a page of widgets until scrolled to.
    static constexpr std::size_t LIGNES_PAR_PAGE = 30;  // a few screens of the default window
    std::size_t lignes_permises_ = LIGNES_PAR_PAGE;
    std::size_t lignes_cachees_ = 0;
    bool page_demandee_ = false;
    std::optional<Signature> signature_;
    int jour_peint_ = 0;  // the local day of the last paint, as yyyymmdd
    Minuteries minuteries_;
};

}  // namespace qova::ui
