#include "app/comprendre.h"

#include "ai/extraction.h"
#include "ai/fournisseur.h"
#include "app/log.h"
#include "core/analyseur.h"
#include "core/caracteres.h"
#include "i18n/traduction.h"
#include "platform/journal.h"
#include "ui/quand.h"

namespace qova::app {
namespace {

constexpr std::size_t COURT_MAX = 40;

std::string texte_court(const std::string& texte) {
    return core::abreger(texte, COURT_MAX);
}

}  // namespace

Comprehension _comprendre(const std::string& texte, ai::FournisseurIA& ia,
                          std::optional<core::Instant> now) {
    const core::Instant instant = now.value_or(core::maintenant_utc());
    // Repaired once, read by each function below.
    const core::TexteUtf8 propre(texte);
    const core::Analyse local = core::analyser(propre, instant);
    if (!core::contient_indice_temporel(propre)) return {local.body, std::nullopt};
    if (local.due_at && !core::contient_indice_temporel(local.body))
        return {local.body, local.due_at};

    const Comprehension repli{local.body, core::rattraper_le_passe(local.due_at, propre, instant)};
    if (!ia.disponible()) return repli;
    std::optional<ai::ReponseIA> reponse;
    try {
        reponse = ia.analyser_rappel(texte, instant);
    } catch (const ai::IAInjoignable& erreur) {
        log()->warn("IA : {}", erreur.what());
        return repli;
    }
    if (!reponse || !reponse->due_at) return repli;
    const auto echeance =
        core::rattraper_le_passe(ai::lire_due_at(*reponse->due_at), texte, instant);
    if (!echeance) return repli;

    log()->info("échéance comprise par {} : {}", ia.dernier_utilise().value_or(ia.nom()),
                core::iso(*echeance));
    return {reponse->body.empty() ? local.body : reponse->body, echeance,
            reponse->severity.empty() ? "normal" : reponse->severity, true};
}

std::string _message_creation(const core::Rappel& r) {
    const std::string court = texte_court(r.body);
    if (!r.echeance()) return i18n::t("voro.cree_note", {{"texte", court}});
    return i18n::t("voro.cree_rappel",
                   {{"quand", ui::quand_lisible(r.echeance())}, {"texte", court}});
}

}  // namespace qova::app
