/*
 * Builds the note window and connects the parts that fill it. Clicks in the list come back here as
 * callbacks and are passed on to the input box, the alerts or the controller's functions in
 * `rappels_`. Construction order matters: placement and fonts come first, then the frames, the
 * bottom bar and the parts, and the first paint comes last because painting calls back into the
 * alerts. The callbacks capture `this` and look the parts up when they run, which lets parts refer
 * to others built after them.
 */
#include "ui/pinlet_principal.h"

#include "core/branding.h"
#include "i18n/traduction.h"
#include "ui/bouton.h"
#include "ui/couleurs.h"
#include "ui/icone.h"

namespace qova::ui {

PinletPrincipal::PinletPrincipal(tk::Interpreteur& racine, Positions& positions, Rappels rappels,
                                 Reglages reglages)
    : tk_(racine),
      rappels_(std::move(rappels)),
      reglages_(std::move(reglages)),
      minuteries_(racine) {
    fenetre_ = tk::Widget(tk_, ".").enfant("toplevel");
    tk_.eval({"wm", "title", fenetre_.chemin(), std::string(core::PRODUCT_NAME)});
    // `liste_` is still null here. The lambda reads it only when a resize timer fires, well after
    // construction has finished.
    placement_ = std::make_unique<PlacementPinlet>(tk_, fenetre_, positions, reglages_.mode_fenetre,
                                                   std::pair{reglages_.largeur, reglages_.hauteur},
                                                   [this] { liste_->_peindre(); });
    fenetre_.configurer({{"-bg", OMBRE}});
    _poser_icone();
    // Must precede the parts: the list keeps a reference to `polices_`, not a copy.
    polices_ = creer_polices(tk_, reglages_.taille_police);

    // The paper leaves a 4-pixel strip of shadow at the right and bottom.
    papier_ = fenetre_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    // `place` adds the relative and absolute sizes, so a 400-pixel window gets a paper 396 pixels
    // wide at any later size too.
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
    // Packed before `contenu_`: Tk hands out space in packing order, so in a short window the
    // content shrinks before the bar does.
    bas_.pack({{"-side", "bottom"}, {"-fill", "x"}, {"-padx", 8}, {"-pady", "0 5"}});
    contenu_ = papier_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    contenu_.pack({{"-side", "top"}, {"-fill", "both"}, {"-expand", 1}});

    _construire_bas();
    _construire_parties();
    for (const auto& zone : {bande_, papier_, bas_, contenu_}) placement_->lier_deplacement(zone);

    liste_->_peindre();
    // The subscription can outlast this window, so the callback first checks a weak pointer tied
    // to `minuteries_`. Once that has expired, a language change does nothing and `this` is never
    // touched.
    i18n::sur_changement([vivant = minuteries_.vivant(), this](const std::string&) {
        if (auto v = vivant.lock(); v && *v) retraduire();
    });
}

// The parts' own timers stop with them; the window goes first, so no binding of a part can
// run while the parts are being destroyed.
PinletPrincipal::~PinletPrincipal() {
    tk_.annuler(confirmation_);
    fenetre_.detruire();
}

// The input box above the list; the list's rows act through the input box and the alerts.
void PinletPrincipal::_construire_parties() {
    // The list precedes the alerts because `Alertes` takes the list's canvas in its constructor.
    saisie_ = std::make_unique<ZoneSaisie>(
        contenu_, fenetre_, polices_,
        ActionsSaisie{
            rappels_.on_saisie, rappels_.on_modifier,
            [this](const std::string& message, int duree_ms) { confirmer(message, duree_ms); }});
    liste_ = std::make_unique<ListeRappels>(
        tk_, contenu_, fenetre_, polices_,
        ActionsListe{[this](const std::string& id, const tk::Widget& bouton) {
                         alertes_->supprimer_clic(id, bouton);
                     },
                     [this](const core::Rappel& rappel) { demarrer_modification(rappel); },
                     [this](const std::string& id) {
                         // Calling an empty `std::function` throws, so an operation the controller
                         // left unset is skipped.
                         if (rappels_.on_compris) rappels_.on_compris(id);
                     },
                     [this](const std::string& id) { alertes_->ouvrir_menu_report(id); },
                     [this](bool urgent) { alertes_->urgence(urgent); },
                     [this] { return _largeur(); }});
    alertes_ =
        std::make_unique<Alertes>(tk_, fenetre_, bande_, liste_->toile(), polices_, rappels_);
}

// A missing icon file leaves the toolkit's default icon; the window works all the same.
void PinletPrincipal::_poser_icone() {
    tk::Mots commande{"wm", "iconphoto", fenetre_.chemin(), "-default"};
    for (int taille : {64, 32, 16}) {
        auto image =
            tk_.essayer({"image", "create", "photo", "-file", chemin_icone(taille).string()});
        if (image) commande.emplace_back(*image);
    }
    // The command starts with four words, so a larger size means at least one image loaded.
    // `iconphoto` without an image would be an error.
    if (commande.size() > 4) tk_.essayer(commande);
}

void PinletPrincipal::_construire_bas() {
    placement_->poser_poignee(bas_, polices_);
    // The returned handler refers to the function inside `rappels_` instead of copying it. Pass
    // only members that live as long as the buttons; a temporary would dangle.
    auto appeler = [](const std::function<void()>& f) {
        return [&f] {
            if (f) f();
        };
    };
    // With `-side right`, the first widget packed ends up rightmost. The handle is already there,
    // so the bar reads 🎤, ⚙, —, ◢ from left to right.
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

int PinletPrincipal::_largeur() const {
    int largeur = fenetre_.winfo("width");
    // Tk reports a width of 1 until the window has been laid out, so the first paint uses the
    // configured width.
    return largeur > 1 ? largeur : reglages_.largeur;
}

void PinletPrincipal::startup() {
    // Placed while still to be shown, so the window does not appear at one spot and then jump.
    restore_position();
    show();
}

void PinletPrincipal::raise_for_alert() {
    show();
    alertes_->signaler();
}

void PinletPrincipal::demarrer_modification(const core::Rappel& rappel) {
    alertes_->_annuler_suppression();
    saisie_->demarrer_modification(rappel);
    // Shown before taking the focus, since a withdrawn window cannot receive the keyboard.
    show();
    saisie_->prendre_focus();
}

void PinletPrincipal::focus_saisie() {
    show();
    saisie_->prendre_focus();
}

void PinletPrincipal::retraduire() {
    saisie_->retraduire();
    // Calls `_peindre` directly: `afficher` would see unchanged reminders and skip the repaint.
    liste_->_peindre();
}

}  // namespace qova::ui
