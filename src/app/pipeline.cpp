// Typed and rewritten sentences: understood and stored on a background thread each, the
// confirmation posted back to the user-interface thread.
#include "ai/fournisseur.h"
#include "app/application.h"
#include "app/comprendre.h"
#include "app/log.h"
#include "core/analyseur.h"
#include "core/caracteres.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"
#include "ui/pinlet_principal.h"
#include "ui/texte_modification.h"
#include "ui/tk/poste.h"

namespace qova::app {
namespace {

constexpr int DUREE_CONFIRMATION_MS = 6000;
constexpr int DUREE_REFUS_MS = 5000;
constexpr int DUREE_ECHEC_MS = 8000;
constexpr std::size_t REFUS_MAX = 60;

}  // namespace

Application::Fil Application::_fil() {
    return Fil{ia_, root_->poste(), storage_, moteur_, this};
}

void Application::_saisie(const std::string& texte) {
    phrases_.lancer("saisie", [texte, fil = _fil()] { _creer_depuis_texte(texte, fil); });
}

void Application::_modifier(const std::string& id, const std::string& texte) {
    // The box was pre-filled with the due time in words: left as it was (and no other time
    // word added), the reminder keeps its own instant.
    std::string phrase = texte;
    std::optional<core::Instant> echeance_gardee;
    if (const auto rappel = moteur_->storage().get(id))
        if (auto corps = ui::sans_echeance_preremplie(*rappel, texte);
            corps && !core::contient_indice_temporel(*corps)) {
            phrase = std::move(*corps);
            echeance_gardee = rappel->echeance();
        }
    phrases_.lancer("modification", [id, phrase, echeance_gardee, fil = _fil()] {
        _modifier_depuis_texte(id, phrase, echeance_gardee, fil);
    });
}

// An AI may take many seconds, and the user may quit meanwhile: the sentence is first kept as
// the analyser alone understood it, and replaced once the AI has answered.
void Application::_creer_depuis_texte(const std::string& texte, const Fil& fil) {
    std::optional<core::Rappel> gardee;
    const auto garder = [&](const Comprehension& repli) {
        try {
            gardee = fil.moteur->creer(repli.body, "", repli.due_at, repli.severity);
            log()->info("gardé {} en attendant l'IA", gardee->id);
            fil.poste->poster([app = fil.app] { app->_rafraichir(); });
        } catch (const std::exception& erreur) {
            log()->warn("phrase non gardée avant l'IA : {}", erreur.what());
        }
    };
    const Comprehension c = _comprendre(texte, *fil.ia, std::nullopt, garder);
    std::optional<core::Rappel> r;
    try {
        // Deleted by the user while the AI answered: it stays deleted.
        if (gardee && !fil.moteur->storage().get(gardee->id)) return;
        if (gardee && !c.par_ia)
            r = gardee;
        else
            r = fil.moteur->creer(c.body, "", c.due_at, c.severity);
    } catch (const std::exception& erreur) {
        if (!gardee) {
            _rendre_phrase(fil, texte, erreur);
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
    _poster_resultat(fil, *r, c.appel_ia);
}

void Application::_modifier_depuis_texte(const std::string& id, const std::string& texte,
                                         std::optional<core::Instant> echeance_gardee,
                                         const Fil& fil) {
    Comprehension c = _comprendre(texte, *fil.ia);
    if (echeance_gardee) c.due_at = echeance_gardee;
    std::optional<core::Rappel> r;
    try {
        r = fil.moteur->modifier(id, c.body, c.due_at, !c.due_at.has_value());
    } catch (const core::RappelInconnu& refus) {
        _refuser_modification(fil, id, refus);
    } catch (const core::ModificationInterdite& refus) {
        _refuser_modification(fil, id, refus);
    }
    if (!r) return;
    log()->info("modifié {}", id);
    _poster_resultat(fil, *r, c.appel_ia);
}

void Application::_refuser_modification(const Fil& fil, const std::string& id,
                                        const std::exception& refus) {
    log()->warn("modification refusée ({}) : {}", id, refus.what());
    _poster_confirmation(fil, core::premiers_caracteres(refus.what(), REFUS_MAX), DUREE_REFUS_MS,
                         false);
}

void Application::_rendre_phrase(const Fil& fil, const std::string& texte,
                                 const std::exception& erreur) {
    log()->error("phrase non enregistrée : {}", erreur.what());
    const std::string message = i18n::t(
        "voro.non_enregistre", {{"raison", core::premiers_caracteres(erreur.what(), REFUS_MAX)}});
    fil.poste->poster([app = fil.app, texte, message] {
        app->fenetre_->inserer_texte(texte);
        app->fenetre_->confirmer(message, DUREE_ECHEC_MS);
    });
}

void Application::_poster_resultat(const Fil& fil, const core::Rappel& r, AppelIA appel) {
    std::string panne = appel == AppelIA::injoignable ? _message_ia_injoignable(r) : "";
    fil.poste->poster(
        [app = fil.app, message = _message_creation(r), panne = std::move(panne), appel] {
            app->fenetre_->confirmer(app->panne_ia_.a_signaler(appel) ? panne : message,
                                     DUREE_CONFIRMATION_MS);
            app->_rafraichir();
        });
}

void Application::_poster_confirmation(const Fil& fil, std::string message, int duree_ms,
                                       bool rafraichir) {
    fil.poste->poster([app = fil.app, message = std::move(message), duree_ms, rafraichir] {
        app->fenetre_->confirmer(message, duree_ms);
        if (rafraichir) app->_rafraichir();
    });
}

}  // namespace qova::app
