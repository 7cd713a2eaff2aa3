/*
 * Turns a typed or rewritten sentence into a stored reminder on a background thread, then posts
 * the outcome to the user-interface thread. The entry points copy what the thread needs into a
 * Fil, and the static workers touch the pipeline only inside posted functions, so the view and the
 * outage state are used from one thread. A creation stores a provisional reminder before the AI
 * answers and replaces it afterwards, while a modification waits for the answer and makes a single
 * engine call.
 */
#include "app/pipeline_texte.h"

#include <utility>

#include "ai/fournisseur.h"
#include "app/comprendre.h"
#include "app/log.h"
#include "core/analyseur.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "i18n/erreurs.h"
#include "i18n/texte_modification.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"

namespace qova::app {
namespace {

constexpr int DUREE_CONFIRMATION_MS = 6000;
constexpr int DUREE_REFUS_MS = 5000;
constexpr int DUREE_ECHEC_MS = 8000;

}  // namespace

PipelineTexte::PipelineTexte(const std::shared_ptr<ai::FournisseurIA>& ia,
                             std::shared_ptr<core::Storage> storage,
                             std::shared_ptr<core::MoteurRappels> moteur,
                             std::shared_ptr<Posteur> poste, VueMemo& vue,
                             Rafraichissement& rafraichissement)
    : ia_(ia),
      storage_(std::move(storage)),
      moteur_(std::move(moteur)),
      poste_(std::move(poste)),
      vue_(vue),
      rafraichissement_(rafraichissement) {}

// Called on the caller's side, in the lambda's capture, before the thread starts: ia_ refers to a
// shared pointer that a reload may replace, so a worker must not read it through the pipeline.
PipelineTexte::Fil PipelineTexte::fil() {
    return Fil{ia_, poste_, storage_, moteur_, this};
}

void PipelineTexte::saisie(const std::string& texte) {
    fils_.lancer("saisie", [texte, fil = fil()] { creer_depuis_texte(texte, fil); });
}

void PipelineTexte::modifier(const std::string& id, const std::string& texte) {
    // The box was pre-filled with the due time in words: left as it was (and no other time
    // word added), the reminder keeps its own instant.
    std::string phrase = texte;
    std::optional<core::Instant> echeance_gardee;
    if (const auto rappel = storage_->get(id))
        if (auto corps = i18n::sans_echeance_preremplie(*rappel, texte);
            corps && !core::contient_indice_temporel(*corps)) {
            phrase = std::move(*corps);
            // Empty for a reminder without a due time; the worker then keeps whatever time it
            // reads in the phrase.
            echeance_gardee = rappel->echeance();
        }
    fils_.lancer("modification", [id, phrase, echeance_gardee, fil = fil()] {
        modifier_depuis_texte(id, phrase, echeance_gardee, fil);
    });
}

// An AI may take many seconds, and the user may quit meanwhile: the sentence is first kept as
// the analyser alone understood it, and replaced once the AI has answered.
void PipelineTexte::creer_depuis_texte(const std::string& texte, const Fil& fil) {
    // Stays empty when garder is not called or when its creation fails. The steps after the AI's
    // answer all branch on it.
    std::optional<core::Rappel> gardee;
    const auto garder = [&](const Comprehension& repli) {
        try {
            gardee = fil.moteur->creer(repli.body, "", repli.due_at, repli.severity);
            log()->info("gardé {} en attendant l'IA", gardee->id);
            fil.poste->poster([p = fil.pipeline] { p->rafraichissement_.rafraichir(); });
        } catch (const std::exception& erreur) {
            // Swallowed so that the AI's answer is still awaited: with gardee empty, the creation
            // below tries again and reports its own failure.
            log()->warn("phrase non gardée avant l'IA : {}", erreur.what());
        }
    };
    const Comprehension c = _comprendre(texte, *fil.ia, std::nullopt, garder);
    std::optional<core::Rappel> r;
    try {
        // Deleted by the user while the AI answered: it stays deleted.
        if (gardee && !fil.moteur->storage().get(gardee->id)) return;
        // Without the AI, the result is the analyser's reading already stored, so it is reused
        // instead of being created twice. An AI answer, or nothing kept, leads to a new reminder.
        if (gardee && !c.par_ia)
            r = gardee;
        else
            r = fil.moteur->creer(c.body, "", c.due_at, c.severity);
    } catch (const std::exception& erreur) {
        // With nothing kept, the user's words exist only here and go back to the input box.
        // Otherwise the provisional reminder remains as the result, already shown by the refresh
        // that garder posted.
        if (!gardee) {
            rendre_phrase(fil, texte, erreur);
            return;
        }
        log()->warn("phrase gardée telle que l'analyseur l'a comprise ({}) : {}", gardee->id,
                    erreur.what());
        return;
    }
    // Created before the kept one goes: a stop in between leaves a double, never nothing.
    if (gardee && r->id != gardee->id) {
        try {
            fil.moteur->supprimer(gardee->id);
        } catch (const core::RappelInconnu&) {
            // Deleted by the user just now.
        }
    }
    log()->info("créé {} ({}, {})", r->id, core::texte(r->kind), c.par_ia ? "ia" : "sans ia");
    poster_resultat(fil, *r, c.appel_ia);
}

void PipelineTexte::modifier_depuis_texte(const std::string& id, const std::string& texte,
                                          std::optional<core::Instant> echeance_gardee,
                                          const Fil& fil) {
    Comprehension c = _comprendre(texte, *fil.ia);
    // The kept instant wins over any time the AI may have put on a phrase that no longer mentions
    // one.
    if (echeance_gardee) c.due_at = echeance_gardee;
    std::optional<core::Rappel> r;
    try {
        // The last argument is true exactly when no due time was found or kept.
        r = fil.moteur->modifier(id, c.body, c.due_at, !c.due_at.has_value());
    } catch (const core::RappelInconnu& refus) {
        refuser_modification(fil, id, refus);
    } catch (const core::ModificationInterdite& refus) {
        refuser_modification(fil, id, refus);
    }
    // Empty only after one of the two refusals above, whose message is already posted.
    if (!r) return;
    log()->info("modifié {}", id);
    poster_resultat(fil, *r, c.appel_ia);
}

void PipelineTexte::refuser_modification(const Fil& fil, const std::string& id,
                                         const std::exception& refus) {
    log()->warn("modification refusée ({}) : {}", id, refus.what());
    // The text is made before posting: the exception is held by reference and is gone by the time
    // the posted function runs.
    fil.poste->poster([p = fil.pipeline, message = i18n::texte_erreur(refus)] {
        p->vue_.confirmer(message, DUREE_REFUS_MS);
    });
}

void PipelineTexte::rendre_phrase(const Fil& fil, const std::string& texte,
                                  const std::exception& erreur) {
    log()->error("phrase non enregistrée : {}", erreur.what());
    const std::string message =
        i18n::t("voro.non_enregistre", {{"raison", i18n::texte_erreur(erreur)}});
    fil.poste->poster([p = fil.pipeline, texte, message] {
        p->vue_.inserer_texte(texte);
        p->vue_.confirmer(message, DUREE_ECHEC_MS);
    });
}

void PipelineTexte::poster_resultat(const Fil& fil, const core::Rappel& r, AppelIA appel) {
    // Both messages are prepared here, as r may not outlive this call, but the choice waits for
    // the user-interface thread, which owns panne_. a_signaler receives the outcome of each call,
    // successes included. It may answer true only for injoignable, since panne is empty otherwise.
    std::string panne = appel == AppelIA::injoignable ? _message_ia_injoignable(r) : "";
    fil.poste->poster(
        [p = fil.pipeline, message = _message_creation(r), panne = std::move(panne), appel] {
            p->vue_.confirmer(p->panne_.a_signaler(appel) ? panne : message, DUREE_CONFIRMATION_MS);
            p->rafraichissement_.rafraichir();
        });
}

}  // namespace qova::app
