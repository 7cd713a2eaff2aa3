// The controller's tick every second, and the command words it carries out.
#include <algorithm>
#include <chrono>
#include <exception>

#include "app/application.h"
#include "app/arret_signal.h"
#include "app/commandes.h"
#include "app/liens.h"
#include "app/log.h"
#include "app/panne_tick.h"
#include "core/branding.h"
#include "core/caracteres.h"
#include "core/moteur.h"
#include "i18n/traduction.h"
#include "platform/base.h"
#include "platform/journal.h"
#include "platform/navigateur.h"
#include "platform/surveillance.h"
#include "ui/canal_bureau.h"
#include "ui/inspection.h"
#include "ui/pinlet_principal.h"
#include "ui/tk/asynchrone.h"
#include "ui/tk/lecture.h"

namespace qova::app {
namespace {

constexpr int PERIODE_TICK_MS = 1000;

}  // namespace

void Application::_tick() {
    try {
        if (!surveillance_cmd_->active()) _lire_commandes();
        const core::Instant maintenant = core::maintenant_utc();
        // A sleep or the start always looks for late reminders; otherwise only news does work.
        const auto absence = rattrapage_.absence(maintenant, std::chrono::steady_clock::now());
        if (absence || veille_.a_faire(moteur_->storage().version(), maintenant)) {
            auto visibles = moteur_->tick();
            if (absence) _rattraper(std::move(visibles), *absence, maintenant);
            _rafraichir();
        }
        ++tick_n_;
        if (!synchros_.empty() && tick_n_ % intervalle_synchro(config_) == 0)
            _synchroniser_reseau();
        tick_erreurs_ = 0;
    } catch (const std::exception& erreur) {
        _signaler_panne_tick(erreur);
    }
    try {
        ui::inspecter_si_demande(*root_);
    } catch (const std::exception& erreur) {
        log()->warn("inspection : {}", erreur.what());
    }
    root_->apres(PERIODE_TICK_MS, [this] { _tick(); });
}

void Application::_signaler_panne_tick(const std::exception& erreur) {
    const int n = ++tick_erreurs_;
    const RapportPanne rapport = rapport_panne(n);
    if (rapport == RapportPanne::premiere) {
        // Called inside the tick's handler: the error in flight is the one to describe.
        platform::journaliser_exception(*log(), spdlog::level::err, "tick");
        try {
            fenetre_->confirmer(
                i18n::t("erreur.tick", {{"raison", core::premiers_caracteres(erreur.what(), 60)}}),
                8000);
        } catch (const std::exception&) {
        }
    } else if (rapport == RapportPanne::rappel) {
        log()->error("tick en échec depuis {} cycles : {}", n, erreur.what());
    }
}

void Application::_pomper_commandes() {
    try {
        while (auto mot = file_cmd_.prendre()) _executer(*mot);
    } catch (const std::exception&) {
        platform::journaliser_exception(*log(), spdlog::level::err, "commande");
    }
}

void Application::_surveiller_commandes() {
    surveillance_cmd_ =
        std::make_unique<platform::SurveillanceFichier>(plate_->state_dir() / FICHIER_COMMANDES);
    if (surveillance_cmd_->active())
        veille_cmd_ =
            std::make_unique<ui::tk::SurLecture>(surveillance_cmd_->descripteur(), [this] {
                if (surveillance_cmd_->vider()) _lire_commandes();
            });
    _lire_commandes();
}

void Application::_lire_commandes() {
    for (const std::string& mot : lire_commandes(plate_->state_dir())) _executer(mot);
}

void Application::_executer(const std::string& mot) {
    if (mot == "afficher") {
        _montrer();
    } else if (mot == "masquer") {
        _masquer();
    } else if (mot == "nouveau") {
        etat_.montrer();
        _rafraichir();
        fenetre_->focus_saisie();
    } else if (mot == "parametres" || mot == "apropos") {
        _parametres(mot == "apropos");
    } else if (mot == "site") {
        platform::ouvrir_adresse(std::string(core::PUBLISHER_URL));
    } else if (mot == "sync") {
        _synchroniser_reseau();
    } else if (mot == "quitter") {
        _quitter();
    }
    // Other words are ignored.
}

void Application::_rafraichir() {
    // Read before the lists: a minute that turns meanwhile is then refreshed again.
    const core::Instant maintenant = core::maintenant_utc();
    const core::Instantane vue = moteur_->instantane();
    veille_.vu(vue, maintenant);
    std::erase_if(retards_, [&vue](const auto& retard) {
        return std::none_of(vue.sonnent.begin(), vue.sonnent.end(),
                            [&retard](const core::Rappel& r) { return r.id == retard.first; });
    });
    fenetre_->marquer_retards(retards_);
    const core::ChangementSonnerie changement = suivi_sonnerie_.comparer(vue.sonnent);
    for (const auto& canal : canaux_) canal->notifier(vue, changement);
}

void Application::_quitter() {
    log()->info("quitter (demandé par l'utilisateur)");
    try {
        fenetre_->save_position();
    } catch (const std::exception&) {
    }
    root_->quitter();
}

void Application::_demander_arret(int numero) {
    log()->info("signal {} reçu : fermeture propre", numero);
    arret_demande_ = true;
    root_->quitter();
}

}  // namespace qova::app
