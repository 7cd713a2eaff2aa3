#include "app/application.h"

#include <algorithm>

#include <fmt/ranges.h>

#include "ai/fabrique.h"
#include "ai/ia_locale.h"
#include "app/arret_signal.h"
#include "app/commandes.h"
#include "app/journal.h"
#include "app/journal_demarrage.h"
#include "app/log.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "i18n/langues.h"
#include "i18n/traduction.h"
#include "platform/desktop/composition.h"
#include "platform/files/config.h"
#include "platform/files/surveillance.h"
#include "platform/processes/fils.h"
#include "platform/system/base.h"
#include "platform/system/journal.h"
#include "speech/modele.h"
#include "ui/canal_alertes.h"
#include "ui/canal_bureau.h"
#include "ui/icone.h"
#include "ui/inspection.h"
#include "ui/onboarding.h"
#include "ui/parametres.h"
#include "ui/pinlet_principal.h"
#include "ui/positions.h"
#include "ui/tk/asynchrone.h"
#include "ui/tk/lecture.h"
#include "ui/tk/poste.h"

namespace qova::app {
namespace {

// How long quitting waits for sentences still being understood (an AI call may be under way).
constexpr std::chrono::seconds ATTENTE_PHRASES{3};
// How long it waits for the other background work, once the local server has been stopped.
constexpr std::chrono::seconds ATTENTE_TRAVAUX{2};
// How long it then waits for every thread still running (a tray loop, a child's reader...).
constexpr std::chrono::seconds ATTENTE_FILS{1};

// The window's poster, as the decisions post.
class PosteTk : public Posteur {
  public:
    explicit PosteTk(std::shared_ptr<ui::tk::Poste> poste) : poste_(std::move(poste)) {}
    bool poster(std::function<void()> action) override { return poste_->poster(std::move(action)); }

  private:
    std::shared_ptr<ui::tk::Poste> poste_;
};

}  // namespace

Application::Application(std::unique_ptr<platform::Plateforme> plate_donnee,
                         std::optional<ai::SourcesIALocale> sources_ia_locale)
    : plate_(plate_donnee ? std::move(plate_donnee) : platform::plateforme()),
      sources_ia_locale_(std::move(sources_ia_locale)) {
    plate_->preparer();
    preparer_journal(plate_->log_dir());
    journal_demarrage(*plate_);
    if (sources_ia_locale_)
        log()->warn("IA locale : sources d'essai ({})", sources_ia_locale_->moteur_url);

    reglages_ = platform::Config::charger(_chemin_config()).reglages();
    log()->info("configuration lue : {}", _chemin_config().string());
    _appliquer_langue();

    const auto base = plate_->data_dir() / "pinlet.sqlite3";
    storage_ = std::make_shared<core::Storage>(base);
    log()->info("base ouverte : {}", base.string());
    moteur_ = std::make_shared<core::MoteurRappels>(*storage_);
    // A change made by a refresh may bring a due moment before the tick's next wake.
    VueMemo& vue = *this;
    rafraichissement_ = std::make_unique<Rafraichissement>(*moteur_, vue, reglages_.alertes,
                                                           [this] { _tick_dans(_attente_tick()); });
    actions_ = std::make_unique<ActionsRappel>(*moteur_, vue, *rafraichissement_,
                                               [this] { synchro_->demander(); });
    synchro_ = std::make_unique<PlanSynchro>(storage_, moteur_, [this] { _rafraichir(); });
    synchro_->regler(reglages_.sync);

    verrou_ = std::make_unique<VerrouInstance>(plate_->state_dir());
    _construire_dictee();
}

Application::~Application() {
    // A thread still starting the server keeps the handle: the server must go with us anyway.
    if (ia_locale_) ia_locale_->arreter();
}

void Application::_construire_ia() {
    auto construire = [section = reglages_.ai, plate = plate_] {
        return ai::creer_fournisseur(
            section, [plate](const std::string& nom) { return plate->lire_secret(nom); });
    };
    if (pipeline_) pipeline_->oublier_panne();  // a new provider's outage is told anew
    if (!root_) {                               // no window to keep responsive yet
        ia_ = construire();
        return;
    }
    // Reading the keys may wait on the keyring (the first read chooses the store, which probes
    // it): never on this thread. Until the provider arrives, sentences use the one in place,
    // none at start.
    const int generation = ++generation_ia_;
    travaux_.lancer("ia", [construire, poste = root_->poste(), generation, this] {
        std::shared_ptr<ai::FournisseurIA> ia = construire();
        poste->poster([this, ia = std::move(ia), generation] {
            if (generation != generation_ia_) return;  // a later reload's provider wins
            ia_ = ia;
            log()->info("fournisseur IA : {}", ia_->nom());
        });
    });
}

void Application::_appliquer_langue() {
    std::string code = reglages_.langue;
    if (code.empty()) code = plate_->langue_installateur().value_or("");
    if (code.empty()) code = i18n::detecter_langue_systeme();
    i18n::definir_langue(code);
}

std::filesystem::path Application::_chemin_config() const {
    return plate_->config_dir() / "config.json";
}

void Application::_mettre_a_jour_taille() {
    auto& ui = reglages_.ui;
    if (ui.largeur != ANCIENNE_LARGEUR || ui.hauteur != ANCIENNE_HAUTEUR) return;
    const core::Reglages::Fenetre defaut;
    ui.largeur = defaut.largeur;
    ui.hauteur = defaut.hauteur;
    platform::Config::modifier(
        _chemin_config(), [&](core::Changements& c) { c.taille_fenetre(ui.largeur, ui.hauteur); });
    log()->info("taille de fenêtre portée à {}x{} pour la nouvelle mise en page", ui.largeur,
                ui.hauteur);
}

int Application::run() {
    // Several starts at once may all find no instance: the lock on the pid file picks one.
    if (verrou_->instance_active() || !verrou_->prendre()) {
        envoyer_commande(plate_->state_dir(), "afficher");
        log()->info("instance déjà active : demande d'affichage envoyée");
        return 0;
    }
    // Installed as soon as the pid file exists, so that no signal leaves it behind.
    installer_arret_propre(verrou_->fichier());
    try {
        _demarrer();
        // A signal or the quit word may have been handled while the window was being built.
        if (!arret_demande_) root_->boucle();
    } catch (...) {
        // No display, or a window that cannot be built: the lock still goes.
        _liberer();
        throw;
    }
    _arreter();
    return 0;
}

void Application::_demarrer() {
    const std::string& langue = reglages_.langue;
    const bool tray = reglages_.tray;
    std::vector<std::string> noms;
    for (const auto& s : synchro_->synchros()) noms.push_back(s->nom());
    log()->info("session : langue={} ia={} dictée={} synchro=[{}] tray={}",
                langue.empty() ? "auto" : langue, reglages_.ai.provider, dictee_->moteur->nom(),
                fmt::join(noms, ", "), tray ? "oui" : "non");

    platform::preparer_cache_composition();
    root_ = std::make_unique<ui::tk::Interpreteur>();
    log()->info("interface Tk {} initialisée", root_->patchlevel());
    poste_ = std::make_shared<PosteTk>(root_->poste());
    synchro_->relier(poste_);
    pipeline_ = std::make_unique<PipelineTexte>(ia_, storage_, moteur_, poste_,
                                                static_cast<VueMemo&>(*this), *rafraichissement_);
    _construire_ia();
    arret_ = std::make_unique<ui::tk::Asynchrone>([this] { _demander_arret(signal_recu()); });
    relier_arret(arret_.get());
    // Words from other threads (the tray's) wake the loop themselves; nothing polls for them.
    file_cmd_.reveiller_par(
        [poste = root_->poste(), this] { poste->poster([this] { _pomper_commandes(); }); });
    _creer_fenetre();
    fenetre_->startup();
    _planifier_onboarding();
    // Tk maps the window when the loop first goes idle: let it, and send the request to the
    // server, before the desktop notifications' and the tray's D-Bus set-up (a session bus is
    // started on demand when there is none), the sync and the local AI, which the first paint
    // does not need. Nothing is watched yet, so no tick can run before the alerts exist.
    root_->traiter_evenements();
    _creer_alertes();
    _surveiller_base();
    _surveiller_commandes();
    if (tray) _creer_tray();
    synchro_->demander();

    _tick_dans(std::chrono::milliseconds{200});
    // Made later, so it runs just after the first tick: the file shows the lists from the start.
    if (ui::inspection_demandee()) root_->apres(200, [this] { _inspecter(); });
    // Under the lock, no other instance is downloading, and no installation runs yet: the
    // partial files there were left by a kill.
    ai::IALocale(plate_->data_dir(), sources_ia_locale_).nettoyer_restes();
    speech::nettoyer_telechargements(plate_->data_dir());
    _ia_locale_demarrer();
    log()->info("prêt");
}

void Application::_creer_fenetre() {
    _mettre_a_jour_taille();
    positions_ = std::make_unique<ui::Positions>(plate_->state_dir() / "positions.json");
    ui::Rappels rappels;
    rappels.on_saisie = [this](const std::string& t) { pipeline_->saisie(t); };
    rappels.on_compris = [this](const std::string& id) { actions_->terminer(id); };
    rappels.on_supprimer = [this](const std::string& id) { actions_->supprimer(id); };
    rappels.on_reporter = [this](const std::string& id, int s) { actions_->reporter(id, s); };
    rappels.on_reporter_a = [this](const std::string& id, core::Instant m) {
        actions_->reporter_a(id, m);
    };
    rappels.on_modifier = [this](const std::string& id, const std::string& t) {
        pipeline_->modifier(id, t);
    };
    rappels.on_masquer = [this] { _masquer(); };
    rappels.on_nav = [this](int direction) { _nav(direction); };
    rappels.on_parametres = [this] { _parametres(); };
    rappels.on_micro = [this] { _micro(); };
    fenetre_ = std::make_unique<ui::PinletPrincipal>(*root_, *positions_, std::move(rappels),
                                                     reglages_.ui);
    log()->info("fenêtre : mode={}", fenetre_->mode_fenetre());
    canaux_.push_back(std::make_unique<ui::CanalBureau>(*fenetre_, etat_));
}

void Application::_creer_tray() {
    tray_ = platform::creer_tray(
        ui::chemin_icone(64), [file = &file_cmd_](const std::string& mot) { file->deposer(mot); },
        [](const std::string& cle) { return i18n::t(cle); });
    tray_->demarrer();
    i18n::sur_changement([relu = std::weak_ptr<platform::Tray>(tray_)](const std::string&) {
        if (auto t = relu.lock()) t->relire_menu();
    });
    log()->info("zone de notification : {}", tray_->nom());
}

void Application::_arreter() {
    log()->info("arrêt en cours");
    *arret_travaux_ = true;
    dictee_->enregistreur->fermer();
    if (tray_) tray_->arreter();
    synchro_->arreter();
    if (!pipeline_->attendre(ATTENTE_PHRASES))
        log()->warn("arrêt : une phrase est encore en cours de compréhension");
    // Every exchange still under way ends now (an answer to a sentence had its wait): a server
    // that never answers holds up nothing.
    platform::fils().demander_arret();
    if (ia_locale_) ia_locale_->arreter();
    if (!travaux_.attendre(ATTENTE_TRAVAUX))
        log()->warn("arrêt : un travail de fond est encore en cours");
    // Each thread still running is logged by name and ends with the process.
    platform::fils().arreter(ATTENTE_FILS);
    _liberer();
    log()->info("fermeture propre");
    log()->flush();
}

void Application::_liberer() {
    relier_arret(nullptr);
    verrou_->liberer();
    oublier_arret_propre();
}

void Application::confirmer(const std::string& message, int duree_ms) {
    fenetre_->confirmer(message, duree_ms);
}

void Application::inserer_texte(const std::string& texte) {
    fenetre_->inserer_texte(texte);
}

void Application::marquer_retards(const std::map<std::string, std::chrono::seconds>& retards) {
    fenetre_->marquer_retards(retards);
}

void Application::notifier(const core::Instantane& vue,
                           const core::ChangementSonnerie& changement) {
    for (const auto& canal : canaux_) canal->notifier(vue, changement);
}

void Application::annoncer_retards(std::set<std::string> ids) {
    if (alertes_) alertes_->annoncer_retards(std::move(ids));
}

void Application::recharger() {
    reglages_ = platform::Config::charger(_chemin_config()).reglages();
    _appliquer_langue();
    // A sentence thread still running keeps the provider it started with.
    _construire_ia();
    _construire_dictee();
    synchro_->regler(reglages_.sync);
    _regler_alertes();
    // Sync turned on wants the tick every second from now on.
    if (root_) _tick_dans(_attente_tick());
    log()->info("configuration rechargée (ia={}, dictée={})", reglages_.ai.provider,
                dictee_->moteur->nom());
    _ia_locale_demarrer();
}

}  // namespace qova::app
