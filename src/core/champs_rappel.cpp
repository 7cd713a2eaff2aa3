/*
 * Converts the fields of a record to and from null, text or integer. On the way out, valeur_de
 * gives enumerations and instants their text form. On the way in, the type of the field selects
 * the lire_valeur that checks the value and fills the member. A wrong type throws at once, while
 * an unknown enumeration text leaves a message in refus_ for rappel to throw. As refus_ is never
 * cleared, one LecteurChamps serves one record.
 */
#include "core/champs_rappel.h"

#include <stdexcept>

namespace qova::core {

namespace {

// Moves the text out, so the value must not be read afterwards; each lire_valeur owns the one it
// passes.
std::string texte_exige(std::string_view nom, ValeurChamp& valeur) {
    auto* texte = std::get_if<std::string>(&valeur);
    if (!texte) throw champ_invalide(nom, "texte");
    return std::move(*texte);
}

// The text of an optional field, or nothing for null.
std::optional<std::string> texte_ou_nul(std::string_view nom, ValeurChamp& valeur) {
    if (std::holds_alternative<Nul>(valeur)) return std::nullopt;
    auto* texte = std::get_if<std::string>(&valeur);
    // An integer or AutreType ends here. An empty text passes and stays distinct from null.
    if (!texte) throw champ_invalide(nom, "texte ou null");
    return std::move(*texte);
}

// Sets `cible` to the enumerator whose text form the value holds; whether there is one.
template <class E>
bool forme_connue(std::string_view nom, ValeurChamp& valeur, E& cible,
                  std::optional<E> (*depuis)(std::string_view)) {
    // An unknown text leaves `cible` as it was and returns false, whereas a value that is no text
    // throws before `depuis` is called.
    const auto lu = depuis(texte_exige(nom, valeur));
    if (lu) cible = *lu;
    return lu.has_value();
}

}  // namespace

ValeurChamp valeur_de(const std::string& texte) {
    return texte;
}
ValeurChamp valeur_de(Niveau valeur) {
    return std::string(texte(valeur));
}
ValeurChamp valeur_de(Statut valeur) {
    return std::string(texte(valeur));
}
ValeurChamp valeur_de(Nature valeur) {
    return std::string(texte(valeur));
}
ValeurChamp valeur_de(Horodatage moment) {
    return iso(moment);
}
ValeurChamp valeur_de(std::int64_t entier) {
    return entier;
}

void LecteurChamps::refuser(const char* message) {
    // Only the first message stays: after an unknown severity, then an unknown status, «Niveau
    // inconnu» remains. The pointer is kept without a copy, so `message` must outlive the reader,
    // as string literals do.
    if (!refus_) refus_ = message;
}

void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur, std::string& cible) {
    cible = texte_exige(nom, valeur);
}

void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur, Niveau& cible) {
    if (!forme_connue(nom, valeur, cible, niveau_depuis)) refuser("Niveau inconnu");
}

void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur, Statut& cible) {
    if (!forme_connue(nom, valeur, cible, statut_depuis)) refuser("Statut inconnu");
}

void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur, Nature& cible) {
    if (!forme_connue(nom, valeur, cible, nature_depuis)) refuser("Nature inconnue");
}

// Null throws here, unlike for the optional instant below: only a text that cannot be read falls
// back to the clock.
void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur, Horodatage& cible) {
    // The clock is read only for a timestamp that cannot be read: listing reads thousands.
    const auto lu = horodatage_iso(texte_exige(nom, valeur));
    cible = lu ? *lu : a_la_seconde(maintenant_utc());
}

void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur,
                                std::optional<std::string>& cible) {
    cible = texte_ou_nul(nom, valeur);
}

void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur,
                                std::optional<Horodatage>& cible) {
    const auto texte = texte_ou_nul(nom, valeur);
    cible = texte ? horodatage_iso(*texte) : std::nullopt;
}

void LecteurChamps::lire_valeur(std::string_view nom, ValeurChamp valeur,
                                std::optional<std::int64_t>& cible) {
    if (std::holds_alternative<Nul>(valeur)) {
        cible.reset();
        return;
    }
    // Nothing is converted: the text «12» is refused like any other wrong type.
    const auto* entier = std::get_if<std::int64_t>(&valeur);
    if (!entier) throw champ_invalide(nom, "entier ou null");
    cible = *entier;
}

Rappel LecteurChamps::rappel(ChampsRappel champs) const {
    Rappel r(std::move(champs));  // an empty body is refused first
    if (refus_) throw std::invalid_argument(refus_);
    return r;
}

}  // namespace qova::core
