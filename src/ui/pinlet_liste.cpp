// The three-section list and its repaint rule.
#include <algorithm>

#include "core/branding.h"
#include "i18n/traduction.h"
#include "ui/bouton.h"
#include "ui/couleurs.h"
#include "ui/normalisation.h"
#include "ui/pinlet_principal.h"
#include "ui/quand.h"

namespace qova::ui {
namespace {

// X11 windows and pixmaps stop at 32767 pixels: a label holding a whole very long body makes
// the server refuse the drawing and ends the program. The list shows this many characters of
// a body and an ellipsis; the body itself is untouched (editing gets all of it).
constexpr std::size_t CARACTERES_AFFICHES = 1000;

std::string apercu(const std::string& brut) {
    const std::string corps = forme_affichee(brut);
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < corps.size(); ++i) {
        if ((static_cast<unsigned char>(corps[i]) & 0xC0) == 0x80) continue;
        if (caracteres++ == CARACTERES_AFFICHES) return corps.substr(0, i) + "…";
    }
    return corps;
}

}  // namespace

void PinletPrincipal::afficher(const std::vector<core::Rappel>& sonnent,
                               const std::vector<core::Rappel>& a_venir,
                               const std::vector<core::Rappel>& notes) {
    _sonnent = sonnent;
    _a_venir = a_venir;
    _notes = notes;
    Signature signature;
    std::size_t rang = 0;
    for (const auto* liste : {&sonnent, &a_venir, &notes}) {
        for (const auto& r : *liste)
            signature[rang].emplace_back(r.id, r.body, r.due_at, r.status, r.severity);
        ++rang;
    }
    if (_signature == signature) return;
    _signature = std::move(signature);
    _peindre();
}

int PinletPrincipal::_largeur() const {
    int largeur = fenetre_.winfo("width");
    return largeur > 1 ? largeur : defaut.first;
}

void PinletPrincipal::_peindre() {
    for (const auto& enfant : liste_.enfants()) enfant.detruire();
    _urgence(std::any_of(_sonnent.begin(), _sonnent.end(),
                         [](const auto& r) { return r.severity == "urgent"; }));
    if (!_sonnent.empty()) {
        _titre_section(i18n::t("liste.maintenant"), ROUGE);
        for (const auto& r : _sonnent) _carte(r);
    }
    if (!_a_venir.empty()) {
        _titre_section(i18n::t("liste.a_venir"), ENCRE_DOUCE);
        for (const auto& r : _a_venir) _ligne(r, quand_lisible(r.echeance()));
    }
    if (!_notes.empty()) {
        _titre_section(i18n::t("liste.notes"), ENCRE_DOUCE);
        for (const auto& r : _notes) _ligne(r, "");
    }
    if (_sonnent.empty() && _a_venir.empty() && _notes.empty()) {
        liste_
            .enfant("label",
                    {{"-text", i18n::t("liste.vide", {{"app", std::string(core::PRODUCT_NAME)}})},
                     {"-font", polices_.petite},
                     {"-fg", ENCRE_DOUCE},
                     {"-bg", PAPIER},
                     {"-anchor", "w"},
                     {"-justify", "left"},
                     {"-wraplength", std::max(140, _largeur() - 40)}})
            .pack({{"-fill", "x"}, {"-padx", 14}, {"-pady", 10}});
    }
}

void PinletPrincipal::_titre_section(const std::string& texte, const char* couleur) {
    liste_
        .enfant("label", {{"-text", texte},
                          {"-font", polices_.section},
                          {"-fg", couleur},
                          {"-bg", PAPIER},
                          {"-anchor", "w"}})
        .pack({{"-fill", "x"}, {"-padx", 12}, {"-pady", "8 2"}});
}

void PinletPrincipal::_ligne(const core::Rappel& rappel, const std::string& quand) {
    auto rangee = liste_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    rangee.pack({{"-fill", "x"}, {"-padx", 12}, {"-pady", 1}});
    _actions_discretes(rangee, rappel, PAPIER);
    auto colonne =
        rangee.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    colonne.pack({{"-side", "left"}, {"-fill", "x"}, {"-expand", 1}});
    if (!quand.empty()) {
        colonne
            .enfant("label", {{"-text", "🕒 " + quand},
                              {"-font", polices_.petite},
                              {"-fg", ENCRE_DOUCE},
                              {"-bg", PAPIER},
                              {"-anchor", "w"}})
            .pack({{"-fill", "x"}});
    }
    colonne
        .enfant("label",
                {{"-text", quand.empty() ? "• " + apercu(rappel.body) : apercu(rappel.body)},
                 {"-font", polices_.titre},
                 {"-fg", ENCRE},
                 {"-bg", PAPIER},
                 {"-anchor", "w"},
                 {"-justify", "left"},
                 {"-wraplength", std::max(120, _largeur() - 90)}})
        .pack({{"-fill", "x"}});
    liste_.enfant("frame", {{"-bg", LIGNE}, {"-height", 1}, {"-bd", 0}, {"-highlightthickness", 0}})
        .pack({{"-fill", "x"}, {"-padx", 14}});
}

void PinletPrincipal::_actions_discretes(const tk::Widget& rangee, const core::Rappel& rappel,
                                         const char* fond) {
    auto poubelle = std::make_shared<tk::Widget>();
    *poubelle = _bouton(
        rangee, "🗑", ENCRE_DOUCE,
        [this, id = rappel.id, poubelle] { _supprimer_clic(id, *poubelle); }, polices_.petite,
        fond);
    poubelle->pack({{"-side", "right"}});
    _bouton(
        rangee, "✎", ENCRE_DOUCE, [this, rappel] { demarrer_modification(rappel); },
        polices_.petite, fond)
        .pack({{"-side", "right"}});
}

void PinletPrincipal::_carte(const core::Rappel& rappel) {
    const char* bord = rappel.severity == "urgent" ? ROUGE : LIGNE;
    auto carte = liste_.enfant("frame", {{"-bg", CARTE},
                                         {"-bd", 0},
                                         {"-highlightthickness", 1},
                                         {"-highlightbackground", bord},
                                         {"-highlightcolor", bord}});
    carte.pack({{"-fill", "x"}, {"-padx", 10}, {"-pady", 3}});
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
        .enfant("label",
                {{"-text", i18n::t("alerte.prevu", {{"quand", quand_lisible(rappel.echeance())}})},
                 {"-font", polices_.petite},
                 {"-fg", ENCRE_DOUCE},
                 {"-bg", CARTE},
                 {"-anchor", "w"}})
        .pack({{"-fill", "x"}, {"-padx", 10}});
    auto actions = carte.enfant("frame", {{"-bg", CARTE}, {"-bd", 0}, {"-highlightthickness", 0}});
    actions.pack({{"-fill", "x"}, {"-padx", 6}, {"-pady", "2 5"}});
    _bouton(
        actions, i18n::t("alerte.termine"), VERT,
        [this, id = rappel.id] {
            if (rappels_.on_compris) rappels_.on_compris(id);
        },
        polices_.titre, CARTE)
        .pack({{"-side", "left"}});
    _bouton(
        actions, i18n::t("alerte.reporter"), ENCRE,
        [this, id = rappel.id] { ouvrir_menu_report(id); }, polices_.titre, CARTE)
        .pack({{"-side", "left"}, {"-padx", "6 0"}});
    _actions_discretes(actions, rappel, CARTE);
}

}  // namespace qova::ui
