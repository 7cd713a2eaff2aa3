#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai/fournisseur.h"
#include "ai/ia_locale_sources.h"
#include "app/actions_rappel.h"
#include "app/comprendre.h"
#include "app/file_commandes.h"
#include "app/pipeline_texte.h"
#include "app/plan_synchro.h"
#include "app/rafraichissement.h"
#include "app/suivi_fils.h"
#include "app/verrou_instance.h"
#include "app/vue_memo.h"
#include "core/etat.h"
#include "core/rappel.h"
#include "core/reglages.h"
#include "core/temps.h"
#include "platform/desktop/tray.h"
#include "platform/system/base.h"
#include "speech/session.h"
#include "ui/tk/interpreteur.h"

namespace qova::core {
class Storage;
class MoteurRappels;
}  // namespace qova::core

namespace qova::ai {
class IALocale;
}

namespace qova::ui {
class CanalAlertes;
class CanalNotification;
class FenetreParametres;
class Onboarding;
struct ServicesIALocale;
class PinletPrincipal;
class Positions;
}  // namespace qova::ui

namespace qova::platform {
class SurveillanceFichier;
}

namespace qova::ui::tk {
class Asynchrone;
class Poste;
class SurLecture;
class Widget;
}  // namespace qova::ui::tk

namespace qova::app {

// Owns everything that lives for one run of the desktop application: store and engine,
// display state, the note window and its channel, the single-instance lock, the timers.
// Everything but background threads runs on the thread that calls `run`.
class Application : private VueMemo {
  public:
    // Builds what does not need the toolkit; `plate` defaults to the running system's.
    // An unreadable database (core::BaseIllisible) propagates before any window exists.
    // `sources_ia_locale` replaces the local AI's publishers and port (tests only).
    explicit Application(std::unique_ptr<platform::Plateforme> plate = nullptr,
                         std::optional<ai::SourcesIALocale> sources_ia_locale = std::nullopt);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs until the user, a command word or a signal asks to quit; returns 0. A second
    // instance only asks the first one to show itself.
    int run();

    // Re-reads the configuration and rebuilds what depends on it.
    void recharger();

    // The local AI (ia_locale.cpp), through the one handle kept for the whole run, so that the
    // server it starts is the one stopped at exit and before removal. User-interface thread.
    ai::IALocale& ia_locale();
    // Starts the local server on the thread "ia-locale" when the `ai` section uses it (as
    // `provider` or in `fallback`, at its address) and it is installed; at start and reload.
    void _ia_locale_demarrer();
    // Opens the install dialog over `parent`; `apres(installed)` once, on this thread.
    void proposer_ia_locale(const ui::tk::Widget& parent, std::function<void(bool)> apres);
    // The first-run assistant's hook: the dialog over the note window; once installed, the
    // `ai` section becomes the local provider alone; then a reload, then `apres`.
    void _installer_ia_locale(std::function<void(bool)> apres);
    // Replaces the `ai` section by the local provider alone, saves, reloads.
    void activer_ia_locale();
    // Stops the server started here and removes the runtime's folder. Blocks up to 5 s.
    void supprimer_ia_locale();

    // The former default size of the note window, upgraded once to the current defaults.
    static constexpr int ANCIENNE_LARGEUR = 260;
    static constexpr int ANCIENNE_HAUTEUR = 200;

  private:
    void _appliquer_langue();
    // The provider of the configuration's `ai` section, keys from the platform's secrets,
    // built on a thread of its own and put in place on this one.
    void _construire_ia();
    std::filesystem::path _chemin_config() const;
    // The former default size, still stored, becomes the current default once, in the file too.
    void _mettre_a_jour_taille();
    void _demarrer();
    void _creer_fenetre();
    void _creer_tray();
    void _arreter();
    void _liberer();

    // Timers and command words (tick.cpp).
    void _tick();
    // Schedules the tick `delai` from now, unless it is due sooner already.
    void _tick_dans(std::chrono::milliseconds delai);
    // How long the tick may sleep: until its next work (Veille) while the command file and the
    // store are watched, else a second, as in every case where only looking finds the news.
    std::chrono::milliseconds _attente_tick() const;
    // Wakes the tick when the store or its journal is written, by this process or another.
    void _surveiller_base();
    // Rewrites the test inspection file every second when asked (ui/inspection.h).
    void _inspecter();
    void _signaler_panne_tick(const std::exception& erreur);
    void _pomper_commandes();
    // Reads the command file when the system says it was written, or at each tick where it
    // cannot watch it; and once at start, for words left before.
    void _surveiller_commandes();
    void _lire_commandes();
    void _executer(const std::string& mot);
    void _rafraichir() { rafraichissement_->rafraichir(); }
    void _quitter();
    void _demander_arret(int signal);

    // Notifications and sound (alertes.cpp).
    void _creer_alertes();
    void _regler_alertes();
    // The view of the decisions: the note window and the other channels (application.cpp).
    void confirmer(const std::string& message, int duree_ms) override;
    void inserer_texte(const std::string& texte) override;
    void marquer_retards(const std::map<std::string, std::chrono::seconds>& retards) override;
    void notifier(const core::Instantane& vue, const core::ChangementSonnerie& changement) override;
    void annoncer_retards(std::set<std::string> ids) override;

    // What the user does to the window itself (actions.cpp).
    void _masquer();
    void _reapparaitre();
    void _montrer();
    void _nav(int direction);
    void _parametres(bool apropos = false);

    // Dictation (dictee.cpp).
    void _construire_dictee();
    void _micro();
    void _surveiller_dictee(int numero, std::chrono::steady_clock::time_point fin);
    // Stops, transcribes and posts the result; on its own thread, with what it was given.
    static void _finir_dictee(speech::SessionDictee::Fin fin,
                              const std::shared_ptr<ui::tk::Poste>& poste, Application* app);
    // Makes the chosen engine ready when it can: nothing when it is, the speech model offered
    // when that is all it lacks, else what is missing told in the window. `apres(true)` once
    // the engine can run.
    void _installer_dictee(std::function<void(bool)> apres);
    // The speech-model download over `parent`; a model installed reloads the configuration.
    void _telecharger_voix(const ui::tk::Widget& parent, std::function<void(bool)> apres);

    // Shared with the threads that read secrets through it.
    std::shared_ptr<platform::Plateforme> plate_;
    // As read at start and at each reload.
    core::Reglages reglages_;
    std::shared_ptr<core::Storage> storage_;
    std::shared_ptr<core::MoteurRappels> moteur_;
    // The other background work (the local server's start, a dictation's end, a download),
    // waited for at exit so that none of it runs while the process tears down.
    SuiviFils travaux_;
    // Set when the program stops: the background work that can be cancelled (a download) stops
    // and cleans up within the wait for `travaux_`.
    std::shared_ptr<std::atomic<bool>> arret_travaux_ = std::make_shared<std::atomic<bool>>(false);
    // Shared with the sentence threads, which keep the one they started with.
    std::shared_ptr<ai::FournisseurIA> ia_ = std::make_shared<ai::AucuneIA>();
    // Counts the providers asked for: only the last one asked is put in place.
    int generation_ia_ = 0;
    core::EtatPinlet etat_;
    std::unique_ptr<Rafraichissement> rafraichissement_;
    std::unique_ptr<ActionsRappel> actions_;
    // The window's poster, made with the interpreter, and what posts through it; they go after
    // the interpreter, which refuses posts from then.
    std::shared_ptr<Posteur> poste_;
    std::unique_ptr<PipelineTexte> pipeline_;
    std::unique_ptr<VerrouInstance> verrou_;
    // Its engine, recorder and maximum length are replaced in place at reload.
    std::unique_ptr<speech::SessionDictee> dictee_;
    int dictee_n_ = 0;
    int tick_erreurs_ = 0;
    FileCommandes file_cmd_;
    // Companion-service passes: when they run, on the one sync thread.
    std::unique_ptr<PlanSynchro> synchro_;

    // Toolkit objects, made by `run`; the window goes before the interpreter.
    std::unique_ptr<ui::tk::Interpreteur> root_;
    std::unique_ptr<ui::tk::Asynchrone> arret_;
    bool arret_demande_ = false;
    std::unique_ptr<platform::SurveillanceFichier> surveillance_cmd_;
    std::unique_ptr<ui::tk::SurLecture> veille_cmd_;
    std::unique_ptr<platform::SurveillanceFichier> surveillance_base_;
    std::unique_ptr<ui::tk::SurLecture> veille_base_;
    // The next tick, and when it is due.
    std::optional<ui::tk::Minuteur> tick_;
    std::chrono::steady_clock::time_point tick_echeance_;
    // The last write of the store's journal heard.
    std::optional<std::chrono::steady_clock::time_point> ecriture_entendue_;
    std::unique_ptr<ui::Positions> positions_;
    std::unique_ptr<ui::PinletPrincipal> fenetre_;
    std::vector<std::unique_ptr<ui::CanalNotification>> canaux_;
    // Shared with the language listener, which must not outlive it.
    std::shared_ptr<platform::Tray> tray_;
    // Notifications and sound; one of `canaux_`.
    ui::CanalAlertes* alertes_ = nullptr;
    std::optional<ui::tk::Minuteur> reapparition_;

    // The local AI: the sources it is made with, and the handle once needed, shared with the
    // threads that start or install it.
    std::optional<ai::SourcesIALocale> sources_ia_locale_;
    std::shared_ptr<ai::IALocale> ia_locale_;
    // The settings window and the first-run assistant (parametres.cpp); they go before the
    // interpreter.
    void _planifier_onboarding();
    ui::ServicesIALocale _services_ia_locale();
    void _onboarding();
    std::unique_ptr<ui::FenetreParametres> fenetre_parametres_;
    std::unique_ptr<ui::Onboarding> assistant_;
};

}  // namespace qova::app
