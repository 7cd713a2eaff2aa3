#include "app/comprendre.h"

#include <algorithm>

#include "ai/extraction.h"
#include "ai/fournisseur.h"
#include "app/log.h"
#include "core/analyseur.h"
#include "core/caracteres.h"
#include "i18n/quand.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"

namespace qova::app {
namespace {

constexpr std::size_t COURT_MAX = 40;

std::string texte_court(const std::string& texte) {
    return core::abreger(texte, COURT_MAX);
}

// Whether the sentence holds a time hint. The time words usually follow the task: they are
// looked for after the body where the sentence holds it as it stands, then, if none is there,
// in the whole sentence.
bool indice_dans_la_phrase(const core::TexteUtf8& phrase, std::string_view corps) {
    const std::size_t position = corps.empty() ? std::string_view::npos : phrase.vue().find(corps);
    if (position == std::string_view::npos) return core::contient_indice_temporel(phrase);
    // Both are well-formed UTF-8: the body's end is the start of a character of the sentence.
    return core::contient_indice_temporel(phrase, position + corps.size()) ||
           core::contient_indice_temporel(phrase);
}

}  // namespace

Comprehension _comprendre(const std::string& texte, ai::FournisseurIA& ia,
                          std::optional<core::Instant> now,
                          const std::function<void(const Comprehension& repli)>& avant_ia) {
    // Not value_or: the clock would be read even when `now` is given.
    const core::Instant instant = now ? *now : core::maintenant_utc();
    // Repaired once, read by each function below.
    const core::TexteUtf8 propre(texte);
    core::Analyse local = core::analyser(propre, instant);
    // Without a provider, a sentence the analyser did not read is a note, hint or not.
    if (!local.due_at && !ia.disponible())
        return {std::move(local.body), std::nullopt, local.severity};
    // The words the analyser read may already be a hint: the sentence is then not searched.
    if (!local.indice_lu && !indice_dans_la_phrase(propre, local.body))
        return {std::move(local.body), std::nullopt, local.severity};
    const auto due_repli = core::rattraper_le_passe(local.due_at, propre, instant);
    // Without a provider and with a due time not in the past, a hint left in the body would
    // only choose between two equal results.
    if (!ia.disponible() && due_repli == local.due_at)
        return {std::move(local.body), due_repli, local.severity};
    if (local.due_at && !core::contient_indice_temporel(local.body))
        return {std::move(local.body), local.due_at, local.severity};
    const Comprehension repli{local.body, due_repli, local.severity};
    if (!ia.disponible()) return repli;
    if (avant_ia) avant_ia(repli);
    std::optional<ai::ReponseIA> reponse;
    try {
        reponse = ia.analyser_rappel(texte, instant);
    } catch (const ai::IAInjoignable& erreur) {
        log()->warn("IA : {}", erreur.what());
        Comprehension injoignable = repli;
        injoignable.appel_ia = AppelIA::injoignable;
        return injoignable;
    }
    Comprehension repondu = repli;
    repondu.appel_ia = AppelIA::repondu;
    if (!reponse || !reponse->due_at) return repondu;
    const auto echeance =
        core::rattraper_le_passe(ai::lire_due_at(*reponse->due_at), texte, instant);
    if (!echeance) return repondu;

    log()->info("échéance comprise par {} : {}", ia.dernier_utilise().value_or(ia.nom()),
                core::iso(*echeance));
    // A marker the user wrote outranks a lower severity guessed by the provider.
    return {reponse->body.empty() ? local.body : reponse->body, echeance,
            std::max(reponse->severity, local.severity), true, AppelIA::repondu};
}

std::string _message_creation(const core::Rappel& r) {
    const std::string court = texte_court(r.body);
    if (!r.echeance()) return i18n::t("voro.cree_note", {{"texte", court}});
    return i18n::t("voro.cree_rappel",
                   {{"quand", i18n::quand_lisible(r.echeance())}, {"texte", court}});
}

std::string _message_ia_injoignable(const core::Rappel& r) {
    if (!r.echeance()) return i18n::t("voro.ia_injoignable_note");
    return i18n::t("voro.ia_injoignable_rappel", {{"quand", i18n::quand_lisible(r.echeance())}});
}

bool PanneIA::a_signaler(AppelIA appel) {
    if (appel == AppelIA::repondu) en_panne_ = false;
    if (appel != AppelIA::injoignable || en_panne_) return false;
    en_panne_ = true;
    return true;
}

}  // namespace qova::app
