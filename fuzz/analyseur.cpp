// The time-expression analyser on any sentence: besides not crashing, the task it keeps is
// well-formed UTF-8 without blanks at its ends, a due time it reads is one `iso` can write, and
// the words it read are a time hint only where the hint pattern finds one.
#include "core/analyseur.h"
#include "core/texte.h"
#include "core/utf8.h"
#include "outils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    const auto ordre = taille % 2 ? core::OrdreDate::jour_mois : core::OrdreDate::mois_jour;
    const core::Analyse a = core::analyser(entree, fuzz::maintenant(), nullptr, ordre);
    fuzz::exiger(core::utf8_valide(a.body), "body en UTF-8", entree);
    fuzz::exiger(core::sans_blancs(a.body) == a.body, "body sans blanc aux bords", entree);
    if (a.indice_lu)
        fuzz::exiger(core::contient_indice_temporel(entree), "indice lu dans la phrase", entree);
    if (a.due_at) {
        fuzz::exiger(*a.due_at <= core::PLUS_TARD, "échéance que iso peut écrire", entree);
        fuzz::exiger(core::depuis_iso(core::iso(*a.due_at)).has_value(), "échéance relue", entree);
    }
    return 0;
}
