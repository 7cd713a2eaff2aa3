/*
 * Builds the note's window and wires its bottom bar, its scrolling and its dragging. The
 * constructor creates the frames first, then the parts that go inside them, paints, and last
 * subscribes to language changes. Scrolling is a loop: the canvas reports its view to
 * `_defilement_vu`, which shows or hides the scrollbar, stores the two fractions the wheel
 * handlers read and may ask for the next page of lines. Timers started through `_apres` and the
 * language callback check `vivant_`, which the destructor sets to false, before they touch the
 * window.
 */
#include <charconv>

#include "core/branding.h"
#include "i18n/traduction.h"
#include "ui/barre_defilement.h"
#include "ui/bouton.h"
#include "ui/couleurs.h"
#include "ui/focus.h"
#include "ui/icone.h"
#include "ui/pinlet_principal.h"

namespace qova::ui {
namespace {

// Tk passes the view fractions as text. from_chars expects a decimal point whatever the locale,
// and text it cannot read leaves the result at 0.0.
double reel(const std::string& texte) {
    double valeur = 0.0;
    std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    return valeur;
}

}  // namespace

// `defaut` reads the member `reglages_` because the parameter has been moved from by then, so
// `reglages_` has to be declared before `defaut` in the class.
PinletPrincipal::PinletPrincipal(tk::Interpreteur& racine, Positions& positions, Rappels rappels,
                                 Reglages reglages)
    : tk_(racine),
      positions_(positions),
      rappels_(std::move(rappels)),
      reglages_(std::move(reglages)),
      defaut(reglages_.largeur, reglages_.hauteur) {
    fenetre_ = tk::Widget(tk_, ".").enfant("toplevel");
    tk_.eval({"wm", "title", fenetre_.chemin(), std::string(core::PRODUCT_NAME)});
    // The mode kept is the one the call returns, not the one the settings asked for.
    mode_fenetre_ = appliquer_sans_decoration(fenetre_, reglages_.mode_fenetre);
    fenetre_.configurer({{"-bg", OMBRE}});
    _poser_icone();
    polices_ = creer_polices(tk_, reglages_.taille_police);

    // The paper leaves a 4-pixel strip of shadow at the right and bottom.
    papier_ = fenetre_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    // Tk adds the relative and the absolute size: in a window 300 pixels wide the paper gets 300 -
    // 4 = 296.
    papier_.place({{"-x", 0},
                   {"-y", 0},
                   {"-relwidth", 1.0},
                   {"-relheight", 1.0},
                   {"-width", -4},
                   {"-height", -4}});
    bande_ = papier_.enfant(
        "frame", {{"-bg", PAPIER_HAUT}, {"-height", 16}, {"-bd", 0}, {"-highlightthickness", 0}});
    bande_.pack({{"-side", "top"}, {"-fill", "x"}});
    bas_ = papier_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    // Packed before the content: the packer serves widgets in order, so a short window shrinks the
    // list and not this bar.
    bas_.pack({{"-side", "bottom"}, {"-fill", "x"}, {"-padx", 8}, {"-pady", "0 5"}});
    contenu_ = papier_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    contenu_.pack({{"-side", "top"}, {"-fill", "both"}, {"-expand", 1}});

    _construire_bas();
    _construire_saisie();
    _construire_listes();
    for (const auto& zone : {bande_, papier_, bas_, contenu_}) _lier_deplacement(zone);
    _lier_molette();

    _peindre();
    // The subscription is not removed on destruction, so it holds only a weak reference to
    // `vivant_` and does nothing once the window is gone.
    i18n::sur_changement([vivant = std::weak_ptr<bool>(vivant_), this](const std::string&) {
        if (auto v = vivant.lock(); v && *v) retraduire();
    });
}

PinletPrincipal::~PinletPrincipal() {
    *vivant_ = false;
    // Cancelled before the window is destroyed, so that none of these four can fire on dead
    // widgets.
    for (auto* minuteur : {&_repeindre_apres, &_confirmation, &_suppression_apres, &_urgent_apres})
        tk_.annuler(*minuteur);
    fenetre_.detruire();
}

// A missing icon file leaves the toolkit's default icon; the window works all the same.
void PinletPrincipal::_poser_icone() {
    tk::Mots commande{"wm", "iconphoto", fenetre_.chemin(), "-default"};
    for (int taille : {64, 32, 16}) {
        auto image =
            tk_.essayer({"image", "create", "photo", "-file", chemin_icone(taille).string()});
        if (image) commande.emplace_back(*image);
    }
    // The first four words are the command itself; a fifth means that at least one image loaded,
    // without which the call would have nothing to set.
    if (commande.size() > 4) tk_.essayer(commande);
}

// The action runs only if this object still exists when the delay ends, so callers may capture
// `this` freely.
tk::Minuteur PinletPrincipal::_apres(int ms, std::function<void()> action) {
    return tk_.apres(ms, [vivant = std::weak_ptr<bool>(vivant_), action = std::move(action)] {
        if (auto v = vivant.lock(); v && *v) action();
    });
}

void PinletPrincipal::_construire_bas() {
    poignee_ = bas_.enfant("label", {{"-text", "◢"},
                                     {"-fg", ENCRE_DOUCE},
                                     {"-bg", PAPIER},
                                     {"-font", polices_.petite},
                                     {"-cursor", "bottom_right_corner"}});
    poignee_.pack({{"-side", "right"}, {"-anchor", "se"}});
    poignee_.lier("<ButtonPress-1>", [this](const tk::Evenement& e) { _presse_poignee(e); });
    poignee_.lier("<B1-Motion>", [this](const tk::Evenement& e) { _glisse_poignee(e); });
    poignee_.lier("<ButtonRelease-1>", [this](const tk::Evenement&) { _relache(); });

    // The lambda refers to the function inside `rappels_` rather than copying it: the click runs
    // whatever is set at that moment, and an empty one does nothing.
    auto appeler = [](const std::function<void()>& f) {
        return [&f] {
            if (f) f();
        };
    };
    // Packed from the right after the grip, so the bar reads from left to right: microphone,
    // settings, hide, grip.
    _bouton(bas_, "—", ENCRE_DOUCE, appeler(rappels_.on_masquer), polices_.police)
        .pack({{"-side", "right"}});
    _bouton(bas_, "⚙", ENCRE_DOUCE, appeler(rappels_.on_parametres), polices_.police)
        .pack({{"-side", "right"}});
    bouton_micro_ = _bouton(bas_, "🎤", ENCRE_DOUCE, appeler(rappels_.on_micro), polices_.police);
    bouton_micro_.pack({{"-side", "right"}});
    // Packed above the bar only while it has something to say (the status line).
    meta_ = papier_.enfant("label", {{"-text", ""},
                                     {"-fg", ENCRE_DOUCE},
                                     {"-bg", PAPIER},
                                     {"-font", polices_.petite},
                                     {"-anchor", "w"},
                                     {"-justify", "left"}});
}

void PinletPrincipal::_construire_listes() {
    toile_ = contenu_.enfant(
        "canvas", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}, {"-width", 1}});
    barre_defil_ = barre_defilement(contenu_, toile_);
    toile_.pack({{"-side", "left"}, {"-fill", "both"}, {"-expand", 1}});
    liste_ = toile_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    auto element =
        toile_.appel({"create", "window", 0, 0, "-window", liste_.chemin(), "-anchor", "nw"});

    // Tk appends the first and last visible fractions to the command; a call with fewer than two
    // words is ignored.
    toile_.configurer({{"-yscrollcommand", tk_.commande(
                                               [this](const std::vector<std::string>& a) {
                                                   if (a.size() >= 2)
                                                       _defilement_vu(reel(a[0]), reel(a[1]));
                                               },
                                               toile_.chemin())}});
    // The frame grows or shrinks with its lines, and the canvas scrolls only within the region it
    // was last given.
    liste_.lier("<Configure>", [this](const tk::Evenement&) {
        toile_.configurer({{"-scrollregion", toile_.appel({"bbox", "all"})}});
    });
    // A canvas does not stretch the windows it embeds, so the frame is given the canvas width at
    // each resize.
    toile_.lier("<Configure>", [this, element](const tk::Evenement& e) {
        toile_.appel({"itemconfigure", element, "-width", e.largeur});
    });
}

// The scrollbar shows only while the content does not fit.
void PinletPrincipal::_defilement_vu(double premier, double dernier) {
    vue_premier_ = premier;
    vue_dernier_ = dernier;
    barre_defil_.appel({"set", premier, dernier});
    // A view from 0.0 to 0.4 shows the top 40% and needs the bar; 0.0 to 1.0 means that everything
    // fits.
    bool deborde = premier > 0.0 || dernier < 1.0;
    if (deborde && !barre_visible_)
        barre_defil_.pack({{"-side", "right"}, {"-fill", "y"}, {"-before", toile_.chemin()}});
    else if (!deborde && barre_visible_)
        barre_defil_.pack_oublier();
    barre_visible_ = deborde;
    // Reaching the end of what is built builds the next page, once the scrolling is over; one
    // page per visit of the end, since the view reports the end again until the new lines
    // have enlarged the scrolled region.
    if (dernier < 1.0) {
        _page_demandee = false;
    } else if (_lignes_cachees > 0 && !_page_demandee) {
        _page_demandee = true;
        _apres(0, [this] { _page_suivante(); });
    }
}

// Bound on the window's own tag, which every widget inside it carries.
void PinletPrincipal::_lier_molette() {
    // Without overflow the wheel does nothing, so content that fits stays in place.
    auto defiler = [this](int unites) {
        if (vue_premier_ > 0.0 || vue_dernier_ < 1.0)
            toile_.appel({"yview", "scroll", unites, "units"});
    };
    fenetre_.lier("<Button-4>", [defiler](const tk::Evenement&) { defiler(-2); });
    fenetre_.lier("<Button-5>", [defiler](const tk::Evenement&) { defiler(2); });
    // Only the sign of the delta counts: a positive one moves up one unit, whatever its size.
    fenetre_.lier("<MouseWheel>",
                  [defiler](const tk::Evenement& e) { defiler(e.delta > 0 ? -1 : 1); });
}

// Tk delivers these events to the widget under the pointer, so pressing a button inside a zone
// does not start a drag.
void PinletPrincipal::_lier_deplacement(const tk::Widget& zone) {
    zone.lier("<ButtonPress-1>", [this](const tk::Evenement& e) { _presse(e); });
    zone.lier("<B1-Motion>", [this](const tk::Evenement& e) { _glisse(e); });
    zone.lier("<ButtonRelease-1>", [this](const tk::Evenement&) { _relache(); });
}

}  // namespace qova::ui
