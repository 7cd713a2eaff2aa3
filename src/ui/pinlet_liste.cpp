/*
 * Draws the scrollable list of reminders, cards for those that ring and lines for the upcoming
 * ones and the notes, and redraws as little of it as it can. `afficher` stores the three lists and
 * stops there if their signature and the day are unchanged; otherwise `_peindre` describes the
 * wanted elements as a plan, and `_disposer` matches that plan by key with the widgets already on
 * screen. Lines are built by pages, the next one being requested by `_defilement_vu` at the end of
 * the view or by the button under the list. Clicks leave through `actions_`; nothing here changes
 * a reminder.
 */
#include "ui/pinlet_liste.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "core/branding.h"
#include "core/caracteres.h"
#include "core/heure_locale.h"
#include "i18n/quand.h"
#include "i18n/traduction.h"
#include "ui/barre_defilement.h"
#include "ui/bouton.h"
#include "ui/couleurs.h"
#include "ui/normalisation.h"

namespace qova::ui {
namespace {

// X11 windows and pixmaps stop at 32767 pixels: a label holding a whole very long body makes
// the server refuse the drawing and ends the program. The list shows this many characters of
// a body, its ellipsis included; the body itself is untouched (editing gets all of it).
constexpr std::size_t CARACTERES_AFFICHES = 1001;

// The text is normalised before it is cut, so the limit applies to the characters really shown.
std::string apercu(const std::string& brut) {
    return core::abreger(forme_affichee(brut), CARACTERES_AFFICHES);
}

// Tk gives the scroll fractions as text with a decimal point, which from_chars reads whatever the
// locale; unreadable text gives 0.0.
double reel(const std::string& texte) {
    double valeur = 0.0;
    std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    return valeur;
}

}  // namespace

ListeRappels::ListeRappels(tk::Interpreteur& tk, const tk::Widget& parent,
                           const tk::Widget& fenetre, const Polices& polices, ActionsListe actions)
    : tk_(tk), polices_(polices), actions_(std::move(actions)), minuteries_(tk) {
    _construire(parent);
    _lier_molette(fenetre);
}

void ListeRappels::_construire(const tk::Widget& parent) {
    // The requested width of one pixel keeps the canvas from imposing a size; packing with
    // expansion gives it the real one.
    toile_ = parent.enfant(
        "canvas", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}, {"-width", 1}});
    barre_defil_ = barre_defilement(parent, toile_);
    toile_.pack({{"-side", "left"}, {"-fill", "both"}, {"-expand", 1}});
    liste_ = toile_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    // The canvas item that carries the frame; its identifier is needed later to resize it.
    auto element =
        toile_.appel({"create", "window", 0, 0, "-window", liste_.chemin(), "-anchor", "nw"});

    // The command receives the first and last visible fractions, and both are needed to judge
    // whether the content fits.
    toile_.configurer({{"-yscrollcommand", tk_.commande(
                                               [this](const std::vector<std::string>& a) {
                                                   if (a.size() >= 2)
                                                       _defilement_vu(reel(a[0]), reel(a[1]));
                                               },
                                               toile_.chemin())}});
    // Each line added or removed changes the frame's size; without a new scroll region the added
    // lines could not be reached.
    liste_.lier("<Configure>", [this](const tk::Evenement&) {
        toile_.configurer({{"-scrollregion", toile_.appel({"bbox", "all"})}});
    });
    // The embedded frame keeps its own width unless told otherwise, and the lines would then not
    // fill the canvas.
    toile_.lier("<Configure>", [this, element](const tk::Evenement& e) {
        toile_.appel({"itemconfigure", element, "-width", e.largeur});
    });
}

// The scrollbar shows only while the content does not fit.
void ListeRappels::_defilement_vu(double premier, double dernier) {
    // Kept for the wheel handlers, which scroll only when part of the content is out of view.
    vue_premier_ = premier;
    vue_dernier_ = dernier;
    barre_defil_.appel({"set", premier, dernier});
    bool deborde = premier > 0.0 || dernier < 1.0;
    // Packed before the canvas so that the bar takes its strip first and the canvas gets what
    // remains. Comparing with `barre_visible_` limits packing to real changes, since packing
    // resizes the canvas and makes it report its view again.
    if (deborde && !barre_visible_)
        barre_defil_.pack({{"-side", "right"}, {"-fill", "y"}, {"-before", toile_.chemin()}});
    else if (!deborde && barre_visible_)
        barre_defil_.pack_oublier();
    barre_visible_ = deborde;
    // Reaching the end of what is built builds the next page, once the scrolling is over; one
    // page per visit of the end, since the view reports the end again until the new lines
    // have enlarged the scrolled region.
    if (dernier < 1.0) {
        // The end is out of view again, so the next visit may ask for another page.
        page_demandee_ = false;
    } else if (lignes_cachees_ > 0 && !page_demandee_) {
        // `dernier` is also 1.0 when the lines built so far do not fill the view: a first page
        // that is too short asks for one more by itself.
        page_demandee_ = true;
        minuteries_.apres(0, [this] { _page_suivante(); });
    }
}

// Bound on the window's own tag, which every widget inside it carries.
void ListeRappels::_lier_molette(const tk::Widget& fenetre) {
    auto defiler = [this](int unites) {
        if (vue_premier_ > 0.0 || vue_dernier_ < 1.0)
            toile_.appel({"yview", "scroll", unites, "units"});
    };
    // X11 reports the wheel as buttons 4 (up) and 5 (down), while other platforms send MouseWheel
    // with a signed delta.
    fenetre.lier("<Button-4>", [defiler](const tk::Evenement&) { defiler(-2); });
    fenetre.lier("<Button-5>", [defiler](const tk::Evenement&) { defiler(2); });
    fenetre.lier("<MouseWheel>",
                 [defiler](const tk::Evenement& e) { defiler(e.delta > 0 ? -1 : 1); });
}

// Can be called often with the same lists: the copies are refreshed each time, but painting
// happens only when a compared field, a list's order or the local day has changed.
void ListeRappels::afficher(const std::vector<core::Rappel>& sonnent,
                            const std::vector<core::Rappel>& a_venir,
                            const std::vector<core::Rappel>& notes) {
    sonnent_ = sonnent;
    a_venir_ = a_venir;
    notes_ = notes;
    Signature signature;
    std::size_t rang = 0;
    // Each list fills its own slot, so a reminder that passes from upcoming to ringing changes the
    // signature even if its fields stay the same.
    for (const auto* liste : {&sonnent, &a_venir, &notes}) {
        // A field that starts to show on screen has to be added here and in `contenu` in
        // `_peindre`, or a change to it would leave the old drawing.
        for (const auto& r : *liste)
            signature[rang].emplace_back(r.id, r.body, r.due_at, r.status, r.severity);
        ++rang;
    }
    // Labels say "today" and "tomorrow": a new day repaints them.
    const core::HeureLocale local = core::heure_locale(core::maintenant_utc());
    // Month and day take two digits each: month 3 and day 9 end the number with 0309, so two
    // different days never give the same value.
    const int jour = local.annee * 10000 + local.mois * 100 + local.jour;
    // An empty `signature_`, as `marquer_retards` leaves it, equals no signature and so forces the
    // painting.
    if (signature_ == signature && jour_peint_ == jour) return;
    signature_ = std::move(signature);
    jour_peint_ = jour;
    _peindre();
}

// Draws nothing itself: the new delays appear at the next painting, which the next `afficher` is
// then sure to do. Only the cards whose late label changed are rebuilt, because that label is part
// of their content string.
void ListeRappels::marquer_retards(std::map<std::string, std::chrono::seconds> retards) {
    if (retards == retards_) return;
    retards_ = std::move(retards);
    signature_.reset();  // the cards change although the lists do not
}

void ListeRappels::_peindre() {
    // Reported at each painting, with false too, so the urgent state ends once no urgent reminder
    // rings.
    actions_.urgence(std::any_of(sonnent_.begin(), sonnent_.end(),
                                 [](const auto& r) { return r.severity == core::Niveau::urgent; }));
    // Whatever a drawn element depends on beyond its reminder: the language and the width.
    const std::string commun = i18n::langue_courante() + '\x1f' + std::to_string(_largeur());
    // Two equal strings mean that the widget on screen can be kept. The separators stop
    // neighbouring fields from running together, as "ab" + "c" and "a" + "bc" would.
    auto contenu = [&commun](const core::Rappel& r, const std::string& quand) {
        return commun + '\x1f' + quand + '\x1f' + r.body + '\x1f' +
               std::string(core::texte(r.status)) + '\x1f' + std::string(core::texte(r.severity));
    };
    std::vector<Plan> plan;
    // A plan entry holds a key, a content string, a function that makes the widget and its packing
    // options. The function is called by `_disposer` only if no existing widget can serve.
    auto titre = [&](const std::string& cle, const char* couleur) {
        const std::string texte = i18n::t(cle);
        plan.push_back({"titre:" + cle,
                        commun + texte + couleur,
                        [this, texte, couleur] { return _titre_section(texte, couleur); },
                        {{"-fill", "x"}, {"-padx", 12}, {"-pady", "8 2"}}});
    };
    if (!sonnent_.empty()) titre("liste.maintenant", ROUGE);
    // Ringing cards do not count against the page limit: they are all shown, however many there
    // are.
    for (const auto& r : sonnent_) {
        // The late label is joined to the time only for the comparison; `_carte` works out both
        // texts again when it draws.
        const std::string quand = i18n::quand_lisible(r.echeance()) + '\x1f' + _retard(r.id);
        plan.push_back({"carte:" + r.id,
                        contenu(r, quand),
                        [this, r] { return _carte(r); },
                        {{"-fill", "x"}, {"-padx", 10}, {"-pady", 3}}});
    }
    // One allowance serves both sections in turn. With 50 lines allowed, 45 upcoming reminders and
    // 20 notes, 5 notes are shown and 15 are counted as hidden.
    std::size_t permises = lignes_permises_;
    lignes_cachees_ = 0;
    auto section = [&](const std::vector<core::Rappel>& rappels, const std::string& cle,
                       bool datees) {
        // If the upcoming reminders use up the allowance, the notes get no title either, which
        // avoids a heading with nothing under it.
        if (!rappels.empty() && permises > 0) titre(cle, ENCRE_DOUCE);
        for (const auto& r : rappels) {
            if (permises == 0) {
                ++lignes_cachees_;
                continue;
            }
            --permises;
            // Notes have no time; `_ligne` takes the empty text as the sign to draw a bullet
            // instead.
            const std::string quand = datees ? i18n::quand_lisible(r.echeance()) : "";
            plan.push_back({"ligne:" + r.id,
                            contenu(r, quand),
                            [this, r, quand] { return _ligne(r, quand); },
                            {{"-fill", "x"}, {"-padx", 12}, {"-pady", 1}}});
        }
    };
    section(a_venir_, "liste.a_venir", true);
    section(notes_, "liste.notes", false);
    if (lignes_cachees_ > 0) {
        const std::string texte = i18n::t("liste.plus", {{"n", lignes_cachees_}});
        plan.push_back({"plus",
                        commun + texte,
                        [this, texte] {
                            return _bouton(
                                liste_, texte, ENCRE_DOUCE, [this] { _page_suivante(); },
                                polices_.petite);
                        },
                        {{"-anchor", "w"}, {"-padx", 14}, {"-pady", 6}}});
    }
    // True only when the three lists are empty, since hidden lines would have added the "plus"
    // entry above.
    if (plan.empty()) {
        const std::string texte = i18n::t("liste.vide", {{"app", std::string(core::PRODUCT_NAME)}});
        plan.push_back({"vide",
                        commun + texte,
                        [this, texte] {
                            return liste_.enfant("label",
                                                 {{"-text", texte},
                                                  {"-font", polices_.petite},
                                                  {"-fg", ENCRE_DOUCE},
                                                  {"-bg", PAPIER},
                                                  {"-anchor", "w"},
                                                  {"-justify", "left"},
                                                  {"-wraplength", std::max(140, _largeur() - 40)}});
                        },
                        {{"-fill", "x"}, {"-padx", 14}, {"-pady", 10}}});
    }
    _disposer(std::move(plan));
}

// Called by the button and by the timer of `_defilement_vu`; the list may have shrunk before that
// timer fires, hence the test. It paints directly, because `afficher` would see unchanged lists
// and stop. The larger allowance also holds for later calls of `afficher`.
void ListeRappels::_page_suivante() {
    if (lignes_cachees_ == 0) return;
    lignes_permises_ += LIGNES_PAR_PAGE;
    _peindre();
}

// Keeps the elements whose content is unchanged, makes the others, and re-packs only those
// that do not already follow their predecessor: a change costs in proportion to itself.
void ListeRappels::_disposer(std::vector<Plan> plan) {
    // Old positions are noted before the elements are moved out, as the packing pass below
    // compares them. Keys have to be unique within a plan: the prefixes separate titles, cards and
    // lines, and the reminder ids do the rest.
    std::unordered_map<std::string, std::size_t> ancien_rang;
    std::unordered_map<std::string, Element> anciens;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        ancien_rang.emplace(elements_[i].cle, i);
        anciens.emplace(elements_[i].cle, std::move(elements_[i]));
    }
    std::vector<Element> nouveaux;
    std::vector<bool> garde;
    nouveaux.reserve(plan.size());
    for (auto& p : plan) {
        auto it = anciens.find(p.cle);
        // The same key with another content does not count as a match: the old widget stays in
        // `anciens`, to be destroyed below, and a new one is made.
        const bool meme = it != anciens.end() && it->second.contenu == p.contenu;
        if (meme) {
            nouveaux.push_back(std::move(it->second));
            anciens.erase(it);
        } else {
            nouveaux.push_back({p.cle, std::move(p.contenu), p.creer(), std::move(p.emballage)});
        }
        garde.push_back(meme);
    }
    // What remains has left the plan or been replaced. It goes before the packing pass, which must
    // find only surviving widgets in the packer's list.
    for (auto& [cle, element] : anciens) element.widget.detruire();
    for (std::size_t i = 0; i < nouveaux.size(); ++i) {
        // An element stays put if it and its predecessor were both kept and were neighbours
        // before. From A B C to A X B C, A stays, X is packed after A, B after X because X is new,
        // and C stays since it still follows B. The tests on `garde` come first because `at`
        // throws for a key that had no old position.
        const bool en_place =
            garde[i] && (i == 0 ? ancien_rang.at(nouveaux[i].cle) == 0
                                : garde[i - 1] && ancien_rang.at(nouveaux[i].cle) ==
                                                      ancien_rang.at(nouveaux[i - 1].cle) + 1);
        if (en_place) continue;
        // A copy, because the element keeps its own options for a later move and the position
        // words added here hold only for this one.
        tk::Options options = nouveaux[i].emballage;
        options.emplace_back("-in", liste_.chemin());
        if (i > 0) {
            // The predecessor is already in its final place, since the loop goes from top to
            // bottom.
            options.emplace_back("-after", nouveaux[i - 1].widget.chemin());
        } else {
            // The first element has no predecessor, so the packer is asked what is on top now.
            // From X Y to Y, the removal of X has already put Y first and nothing is left to do;
            // with an empty list a plain pack is enough.
            const auto premiers = tk::elements(tk_, tk_.eval({"pack", "slaves", liste_.chemin()}));
            if (!premiers.empty() && premiers.front() == nouveaux[0].widget.chemin()) continue;
            if (!premiers.empty()) options.emplace_back("-before", premiers.front());
        }
        nouveaux[i].widget.pack(options);
    }
    elements_ = std::move(nouveaux);
}

tk::Widget ListeRappels::_titre_section(const std::string& texte, const char* couleur) {
    return liste_.enfant("label", {{"-text", texte},
                                   {"-font", polices_.section},
                                   {"-fg", couleur},
                                   {"-bg", PAPIER},
                                   {"-anchor", "w"}});
}

// A line and the rule under it. The block's own background is the rule: the row covers all
// of it but its last pixel line, and the row's last grid line, one pixel high and empty,
// keeps the paper between the text and the rule. Every window costs Tk an input context
// and its records, and a page holds dozens of lines: the row lays out its texts and
// buttons itself rather than through frames of its own.
tk::Widget ListeRappels::_ligne(const core::Rappel& rappel, const std::string& quand) {
    auto bloc = liste_.enfant("frame", {{"-bg", LIGNE}, {"-bd", 0}, {"-highlightthickness", 0}});
    auto rangee = bloc.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    rangee.pack({{"-fill", "x"}, {"-pady", "0 1"}});
    // Only created here: each caller places the two buttons, in a grid for a line and with the
    // packer for a card.
    auto [poubelle, crayon] = _actions_discretes(rangee, rappel);
    // The buttons sit centred beside both texts, the bin at the right end.
    crayon.grid({{"-row", 0}, {"-column", 1}, {"-rowspan", 2}});
    poubelle.grid({{"-row", 0}, {"-column", 2}, {"-rowspan", 2}});
    if (!quand.empty()) {
        rangee
            .enfant("label", {{"-text", "🕒 " + quand},
                              {"-font", polices_.petite},
                              {"-fg", ENCRE_DOUCE},
                              {"-bg", PAPIER},
                              {"-anchor", "w"}})
            .grid({{"-row", 0}, {"-column", 0}, {"-sticky", "ew"}});
    }
    // The wrap length is fixed when the label is made: a width of 300 gives 210, while 200 would
    // give 110 and is raised to 120. The width is therefore part of the content string, so that a
    // painting at another width makes the line again.
    rangee
        .enfant("label",
                {{"-text", quand.empty() ? "• " + apercu(rappel.body) : apercu(rappel.body)},
                 {"-font", polices_.titre},
                 {"-fg", ENCRE},
                 {"-bg", PAPIER},
                 {"-anchor", "w"},
                 {"-justify", "left"},
                 {"-wraplength", std::max(120, _largeur() - 90)}})
        .grid({{"-row", 1}, {"-column", 0}, {"-sticky", "ew"}});
    // The text column takes all the spare width, which pushes the two buttons to the right edge.
    tk_.eval({"grid", "columnconfigure", rangee.chemin(), 0, "-weight", 1});
    tk_.eval({"grid", "rowconfigure", rangee.chemin(), 2, "-minsize", 1});
    return bloc;
}

std::pair<tk::Widget, tk::Widget> ListeRappels::_actions_discretes(const tk::Widget& parent,
                                                                   const core::Rappel& rappel) {
    // The click handler has to pass on the button it belongs to, which does not exist yet when the
    // handler is written. Both share this holder, filled as soon as the button is made.
    auto poubelle = std::make_shared<tk::Widget>();
    *poubelle = _bouton(
        parent, "🗑", ENCRE_DOUCE,
        [this, id = rappel.id, poubelle] { actions_.supprimer(id, *poubelle); }, polices_.petite);
    // Carries the whole reminder, so editing starts from the full body and not from the shortened
    // text on screen.
    auto crayon = _bouton(
        parent, "✎", ENCRE_DOUCE, [this, rappel] { actions_.modifier(rappel); }, polices_.petite);
    return {*poubelle, crayon};
}

// The late label of a ringing reminder; empty when it rings on time.
std::string ListeRappels::_retard(const std::string& id) const {
    const auto retard = retards_.find(id);
    if (retard == retards_.end()) return {};
    return i18n::t("alerte.retard", {{"duree", i18n::retard_lisible(retard->second)}});
}

// Stacks the body, the planned time, the late label if there is one and the row of actions; the
// order of the pack calls is the order on screen.
tk::Widget ListeRappels::_carte(const core::Rappel& rappel) {
    // Tk draws the border in one colour with the focus and another without it; giving both the
    // same value keeps the urgent red in either state.
    const char* bord = rappel.severity == core::Niveau::urgent ? ROUGE : LIGNE;
    auto carte = liste_.enfant("frame", {{"-bg", CARTE},
                                         {"-bd", 0},
                                         {"-highlightthickness", 1},
                                         {"-highlightbackground", bord},
                                         {"-highlightcolor", bord}});
    carte
        .enfant("label", {{"-text", apercu(rappel.body)},
                          {"-font", polices_.police},
                          {"-fg", ENCRE},
                          {"-bg", CARTE},
                          {"-anchor", "w"},
                          {"-justify", "left"},
                          {"-wraplength", std::max(140, _largeur() - 60)}})
        .pack({{"-fill", "x"}, {"-padx", 10}, {"-pady", "6 0"}});
    carte
        .enfant("label", {{"-text", i18n::t("alerte.prevu",
                                            {{"quand", i18n::quand_lisible(rappel.echeance())}})},
                          {"-font", polices_.petite},
                          {"-fg", ENCRE_DOUCE},
                          {"-bg", CARTE},
                          {"-anchor", "w"}})
        .pack({{"-fill", "x"}, {"-padx", 10}});
    if (const std::string retard = _retard(rappel.id); !retard.empty())
        carte
            .enfant("label", {{"-text", retard},
                              {"-font", polices_.petite},
                              {"-fg", ROUGE},
                              {"-bg", CARTE},
                              {"-anchor", "w"}})
            .pack({{"-fill", "x"}, {"-padx", 10}});
    auto actions = carte.enfant("frame", {{"-bg", CARTE}, {"-bd", 0}, {"-highlightthickness", 0}});
    actions.pack({{"-fill", "x"}, {"-padx", 6}, {"-pady", "2 5"}});
    // The handlers keep only the id, by value, so they do not depend on the lists that `afficher`
    // replaces.
    _bouton(
        actions, i18n::t("alerte.termine"), VERT, [this, id = rappel.id] { actions_.compris(id); },
        polices_.titre)
        .pack({{"-side", "left"}});
    _bouton(
        actions, i18n::t("alerte.reporter"), ENCRE,
        [this, id = rappel.id] { actions_.reporter(id); }, polices_.titre)
        .pack({{"-side", "left"}, {"-padx", "6 0"}});
    // Packed from the right with the bin first, which leaves the pencil to its left as on the
    // ordinary lines.
    auto [poubelle, crayon] = _actions_discretes(actions, rappel);
    poubelle.pack({{"-side", "right"}});
    crayon.pack({{"-side", "right"}});
    return carte;
}

}  // namespace qova::ui
