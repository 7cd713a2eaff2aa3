// The status line: confirmations, refusals and the listening message, on a line of its own
// above the bar's buttons.
#include <algorithm>

#include "core/caracteres.h"
#include "i18n/traduction.h"
#include "ui/couleurs.h"
#include "ui/normalisation.h"
#include "ui/pinlet_principal.h"

namespace qova::ui {
namespace {

constexpr int LIGNES_MAX = 2;

// One paragraph: line breaks and tabs of a body would make the bar grow.
std::string sur_une_ligne(std::string texte) {
    std::replace_if(
        texte.begin(), texte.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; },
        ' ');
    return texte;
}

}  // namespace

void PinletPrincipal::confirmer(const std::string& message, int duree_ms) {
    _statut(message, VERT);
    tk_.annuler(confirmation_);
    confirmation_ = minuteries_.apres(duree_ms, [this] {
        confirmation_.reset();
        _statut("", ENCRE_DOUCE);
    });
}

void PinletPrincipal::ecoute(bool active, const std::optional<std::string>& message) {
    alertes_->ecoute(active);
    bande_.configurer({{"-bg", active ? BLEU : PAPIER_HAUT}});
    bouton_micro_.configurer({{"-fg", active ? ROUGE : ENCRE_DOUCE}});
    if (active) {
        tk_.annuler(confirmation_);
        _statut(message.value_or(i18n::t("micro.ecoute")), COULEUR_ECOUTE);
    } else {
        _statut("", ENCRE_DOUCE);
    }
}

// Shown wrapped to the window's width and cut with an ellipsis past two lines, so the user
// reads what was understood; the line takes no room while empty.
void PinletPrincipal::_statut(const std::string& message, const std::string& couleur) {
    if (message.empty()) {
        meta_.configurer({{"-text", ""}, {"-fg", couleur}});
        meta_.pack_oublier();
        return;
    }
    const std::string texte = forme_affichee(sur_une_ligne(message));
    meta_.configurer(
        {{"-text", "x"}, {"-fg", couleur}, {"-wraplength", std::max(120, _largeur() - 24)}});
    const int interligne = std::stoi(tk_.eval({"font", "metrics", polices_.petite, "-linespace"}));
    const int hauteur_max = meta_.winfo("reqheight") + (LIGNES_MAX - 1) * interligne;
    meta_.configurer({{"-text", texte}});
    if (meta_.winfo("reqheight") > hauteur_max) {
        // The longest start of the text that still fits, found by halving.
        std::size_t tient = 0, trop = texte.size();
        while (trop - tient > 1) {
            const std::size_t milieu = (tient + trop) / 2;
            meta_.configurer({{"-text", core::premiers_caracteres(texte, milieu) + "…"}});
            (meta_.winfo("reqheight") > hauteur_max ? trop : tient) = milieu;
        }
        meta_.configurer({{"-text", core::premiers_caracteres(texte, tient) + "…"}});
    }
    meta_.pack({{"-side", "bottom"}, {"-fill", "x"}, {"-padx", 10}, {"-after", bas_.chemin()}});
}

}  // namespace qova::ui
