// The controller's tick, which sleeps until it has work, and the command words it carries out.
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
#include "core/moteur.h"
#include "core/storage.h"
#include "i18n/erreurs.h"
#include "i18n/traduction.h"
#include "platform/files/surveillance.h"
#include "platform/network/navigateur.h"
#include "platform/system/base.h"
#include "platform/system/journal.h"
#include "ui/canal_bureau.h"
#include "ui/inspection.h"
#include "ui/pinlet_principal.h"
#include "ui/tk/asynchrone.h"
#include "ui/tk/lecture.h"
#include "ui/tk/poste.h"

namespace qova::app {
namespace {

using namespace std::chrono;

constexpr milliseconds PERIODE_TICK{1000};
// A commit is visible only once the journal's index is updated, just after its last write:
// the tick keeps looking every second this long after a write was heard.
constexpr seconds SUIVI_ECRITURE{2};

}  // namespace

// One round of the loop: commands, refresh, sync, then the timer for the next round. An exception
// skips the remaining steps of this round, but the next one is still armed.
void Application::_tick() {
    // The timer that fired is forgotten first. Left in place, its past deadline would make
    // `_tick_dans` return early, and no further tick would be armed.
    tick_.reset();
    try {
        // With an active watch, `veille_cmd_` reads the command file when it changes; the tick
        // reads it only without one.
        if (!surveillance_cmd_->active()) _lire_commandes();
        rafraichissement_->tick(steady_clock::now());
        synchro_->tick();
        // Reached only when every step went through, so consecutive failures add up.
        tick_erreurs_ = 0;
    } catch (const std::exception& erreur) {
        _signaler_panne_tick(erreur);
    }
    _tick_dans(_attente_tick());
}

// Keeps a single pending tick, the earliest one asked for. With one due in 400 ms, asking for 1000
// changes nothing, while asking for 0 replaces it.
void Application::_tick_dans(milliseconds delai) {
    const auto echeance = steady_clock::now() + delai;
    if (tick_ && tick_echeance_ <= echeance) return;
    root_->annuler(tick_);
    tick_echeance_ = echeance;
    tick_ = root_->apres(static_cast<int>(delai.count()), [this] { _tick(); });
}

// A long sleep needs something else to wake the tick: both file watches active, no failure
// pending, no sync running and no write heard in the last two seconds. Otherwise the tick comes
// back every second.
milliseconds Application::_attente_tick() const {
    const bool ecouter =
        tick_erreurs_ == 0 && !synchro_->active() && surveillance_cmd_ &&
        surveillance_cmd_->active() && surveillance_base_ && surveillance_base_->active() &&
        !(ecriture_entendue_ && steady_clock::now() - *ecriture_entendue_ < SUIVI_ECRITURE);
    if (!ecouter) return PERIODE_TICK;
    const core::Instant maintenant = core::maintenant_utc();
    // Rounded up, so that the timer is not set short of the moment: 250.3 ms becomes 251.
    return ceil<milliseconds>(rafraichissement_->reveil(maintenant) - maintenant);
}

void Application::_surveiller_base() {
    surveillance_base_ = std::make_unique<platform::SurveillanceFichier>(
        storage_->path(), platform::SurveillanceFichier::Ecritures::chacune);
    if (surveillance_base_->active())
        veille_base_ =
            std::make_unique<ui::tk::SurLecture>(surveillance_base_->descripteur(), [this] {
                if (!surveillance_base_->vider()) return;
                // Noted before the tick is asked for, so that `_attente_tick` keeps the one-second
                // period while the commit may still be invisible.
                ecriture_entendue_ = steady_clock::now();
                _tick_dans(milliseconds{0});
            });
}

void Application::_inspecter() {
    try {
        ui::inspecter_si_demande(*root_);
    } catch (const std::exception& erreur) {
        log()->warn("inspection : {}", erreur.what());
    }
    // Armed outside the `try`, so a failed inspection does not end the series. This timer is
    // independent of `tick_`.
    root_->apres(static_cast<int>(PERIODE_TICK.count()), [this] { _inspecter(); });
}

// Reports a run of failures without flooding the log: the first is logged and shown for 8 seconds,
// a reminder logs only the count, and other failures stay silent.
void Application::_signaler_panne_tick(const std::exception& erreur) {
    const int n = ++tick_erreurs_;
    const RapportPanne rapport = rapport_panne(n);
    if (rapport == RapportPanne::premiere) {
        // Called inside the tick's handler: the error in flight is the one to describe.
        platform::journaliser_exception(*log(), spdlog::level::err, "tick");
        // An exception leaving this handler would also leave `_tick` before it arms the next
        // round, so a message that cannot be shown is dropped.
        try {
            fenetre_->confirmer(i18n::t("erreur.tick", {{"raison", i18n::texte_erreur(erreur)}}),
                                8000);
        } catch (const std::exception&) {
        }
    } else if (rapport == RapportPanne::rappel) {
        log()->error("tick en échec depuis {} cycles : {}", n, erreur.what());
    }
}

// An exception ends this pass; words still queued wait for the next call.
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
    // Words written before the watch was in place raise no event, so the file is read once here.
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
        // Handing the address to the desktop waits on a child process: not on this thread.
        travaux_.lancer("site", [poste = root_->poste(), this] {
            const std::string url(core::PUBLISHER_URL);
            if (platform::ouvrir_adresse(url)) return;
            log()->warn("site : aucun navigateur n'a ouvert {}", url);
            poste->poster([this, url] {
                fenetre_->confirmer(i18n::t("voro.site_impossible", {{"url", url}}), 8000);
            });
        });
    } else if (mot == "sync") {
        synchro_->demander();
    } else if (mot == "quitter") {
        _quitter();
    }
    // Other words are ignored.
}

void Application::_quitter() {
    log()->info("quitter (demandé par l'utilisateur)");
    // A position that cannot be saved must not keep the user from quitting.
    try {
        fenetre_->save_position();
    } catch (const std::exception&) {
    }
    // Asked while the window is still being built (a word left in the command file before the
    // start), the loop is then never entered.
    arret_demande_ = true;
    root_->quitter();
}

// Stops as `_quitter` does, but without saving the window's position.
void Application::_demander_arret(int numero) {
    log()->info("signal {} reçu : fermeture propre", numero);
    arret_demande_ = true;
    root_->quitter();
}

}  // namespace qova::app
