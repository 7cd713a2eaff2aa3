#include "app/application.h"

#include <algorithm>

#include <fmt/ranges.h>

#include "ai/fabrique.h"
#include "ai/ia_locale.h"
#include "ai/messages.h"
#include "app/arret_signal.h"
#include "app/commandes.h"
#include "app/fil_synchro.h"
#include "app/journal.h"
#include "app/journal_demarrage.h"
#include "app/log.h"
#include "app/valeurs.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "i18n/langues.h"
#include "i18n/traduction.h"
#include "platform/base.h"
#include "platform/journal.h"
#include "platform/surveillance.h"
#include "ui/canal_bureau.h"
#include "ui/icone.h"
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

Config::Arbre champ(const Config::Arbre& section, const char* cle) {
    return section.is_object() && section.contains(cle) ? section[cle] : Config::Arbre();
}

}  // namespace

Application::Application(std::unique_ptr<platform::Plateforme> plate_donnee,
                         std::optional<ai::SourcesIALocale> sources_ia_locale)
    : plate(plate_donnee ? std::move(plate_donnee) : platform::plateforme()),
      _sources_ia_locale(std::move(sources_ia_locale)) {
    plate->preparer();
    preparer_journal(plate->log_dir());
    journal_demarrage(*plate);
    if (_sources_ia_locale)
        log()->warn("IA locale : sources d'essai ({})", _sources_ia_locale->moteur_url);

    const auto chemin_config = plate->config_dir() / "config.json";
    config = Config::charger(chemin_config);
    log()->info("configuration lue : {}", chemin_config.string());
    _appliquer_langue();

    const auto base = plate->data_dir() / "pinlet.sqlite3";
    storage = std::make_shared<core::Storage>(base);
    log()->info("base ouverte : {}", base.string());
    moteur = std::make_shared<core::MoteurRappels>(*storage);
    synchros = construire_synchros(config);
    _construire_ia();

    verrou = std::make_unique<VerrouInstance>(plate->state_dir());
    _construire_dictee();
}

Application::~Application() {
    // A thread still starting the server keeps the handle: the server must go with us anyway.
    if (_ia_locale) _ia_locale->arreter();
}

void Application::_construire_ia() {
    // The connection tests speak the user's language.
    ai::definir_traduction([](std::string_view cle, const ai::Valeurs& valeurs) {
        return i18n::t(cle, i18n::Valeurs(valeurs.begin(), valeurs.end()));
    });
    ia = ai::creer_fournisseur(config.get({"ai"}, Config::Arbre::object()),
                               [this](const std::string& nom) { return plate->lire_secret(nom); });
}

void Application::_appliquer_langue() {
    std::string code = lire_texte(config.get({"langue"}, ""), "");
    if (code.empty()) code = plate->langue_installateur().value_or("");
    if (code.empty()) code = i18n::detecter_langue_systeme();
    i18n::definir_langue(code);
}

Config::Arbre Application::_taille_fenetre() {
    Config::Arbre ui = config.get({"ui"}, Config::Arbre::object());
    if (!ui.is_object()) ui = Config::Arbre::object();
    if (lire_entier(champ(ui, "largeur"), 0) == ANCIENNE_LARGEUR &&
        lire_entier(champ(ui, "hauteur"), 0) == ANCIENNE_HAUTEUR) {
        const int largeur = Config::DEFAUTS["ui"]["largeur"].get<int>();
        const int hauteur = Config::DEFAUTS["ui"]["hauteur"].get<int>();
        ui["largeur"] = largeur;
        ui["hauteur"] = hauteur;
        config.donnees["ui"]["largeur"] = largeur;
        config.donnees["ui"]["hauteur"] = hauteur;
        config.sauver();
        log()->info("taille de fenêtre portée à {}x{} pour la nouvelle mise en page", largeur,
                    hauteur);
    }
    return ui;
}

int Application::run() {
    // Several starts at once may all find no instance: the lock on the pid file picks one.
    if (verrou->instance_active() || !verrou->prendre()) {
        envoyer_commande(plate->state_dir(), "afficher");
        log()->info("instance déjà active : demande d'affichage envoyée");
        return 0;
    }
    // Installed as soon as the pid file exists, so that no signal leaves it behind.
    installer_arret_propre(verrou->fichier());
    try {
        _demarrer();
        // A signal may have been handled while the window was being built.
        if (!_arret_demande) root->boucle();
    } catch (...) {
        // No display, or a window that cannot be built: the lock still goes.
        _liberer();
        throw;
    }
    _arreter();
    return 0;
}

void Application::_demarrer() {
    const std::string langue = lire_texte(config.get({"langue"}, ""), "");
    const bool tray = config.get({"tray", "enabled"}, true) == true;
    std::vector<std::string> noms;
    for (const auto& s : synchros) noms.push_back(s->nom());
    log()->info("session : langue={} ia={} dictée={} synchro=[{}] tray={}",
                langue.empty() ? "auto" : langue, ia->nom(), dictee->moteur->nom(),
                fmt::join(noms, ", "), tray ? "oui" : "non");

    root = std::make_unique<ui::tk::Interpreteur>();
    log()->info("interface Tk {} initialisée", root->patchlevel());
    _arret = std::make_unique<ui::tk::Asynchrone>([this] { _demander_arret(signal_recu()); });
    relier_arret(_arret.get());
    // Words from other threads (the tray's) wake the loop themselves; nothing polls for them.
    _file_cmd.reveiller_par(
        [poste = root->poste(), this] { poste->poster([this] { _pomper_commandes(); }); });
    _creer_fenetre();
    fenetre->startup();
    _surveiller_commandes();
    _planifier_onboarding();
    if (tray) _creer_tray();
    _synchroniser_reseau();

    root->apres(200, [this] { _tick(); });
    _ia_locale_demarrer();
    log()->info("prêt");
}

void Application::_creer_fenetre() {
    const Config::Arbre ui = _taille_fenetre();
    positions = std::make_unique<ui::Positions>(plate->state_dir() / "positions.json");
    ui::Rappels rappels;
    rappels.on_saisie = [this](const std::string& t) { _saisie(t); };
    rappels.on_compris = [this](const std::string& id) { _compris(id); };
    rappels.on_supprimer = [this](const std::string& id) { _supprimer(id); };
    rappels.on_reporter = [this](const std::string& id, int s) { _reporter(id, s); };
    rappels.on_reporter_a = [this](const std::string& id, core::Instant m) { _reporter_a(id, m); };
    rappels.on_modifier = [this](const std::string& id, const std::string& t) { _modifier(id, t); };
    rappels.on_masquer = [this] { _masquer(); };
    rappels.on_nav = [this](int direction) { _nav(direction); };
    rappels.on_parametres = [this] { _parametres(); };
    rappels.on_micro = [this] { _micro(); };
    fenetre = std::make_unique<ui::PinletPrincipal>(
        *root, *positions, std::move(rappels),
        ui::Reglages{lire_entier(champ(ui, "taille_police"), 14),
                     lire_entier(champ(ui, "largeur"), 320), lire_entier(champ(ui, "hauteur"), 420),
                     lire_texte(champ(ui, "mode_fenetre"), "auto")});
    log()->info("fenêtre : mode={}", fenetre->mode_fenetre());
    canaux.push_back(std::make_unique<ui::CanalBureau>(*fenetre, etat));
    _creer_alertes();
}

void Application::_creer_tray() {
    tray = platform::creer_tray(
        ui::chemin_icone(64), [file = &_file_cmd](const std::string& mot) { file->deposer(mot); },
        [](const std::string& cle) { return i18n::t(cle); });
    tray->demarrer();
    i18n::sur_changement([relu = std::weak_ptr<platform::Tray>(tray)](const std::string&) {
        if (auto t = relu.lock()) t->relire_menu();
    });
    log()->info("zone de notification : {}", tray->nom());
}

void Application::_arreter() {
    log()->info("arrêt en cours");
    dictee->enregistreur->fermer();
    if (tray) tray->arreter();
    _arreter_synchro();
    if (!_phrases.attendre(ATTENTE_PHRASES))
        log()->warn("arrêt : une phrase est encore en cours de compréhension");
    if (_ia_locale) _ia_locale->arreter();
    _liberer();
    log()->info("fermeture propre");
    log()->flush();
}

void Application::_liberer() {
    relier_arret(nullptr);
    verrou->liberer();
    oublier_arret_propre();
}

void Application::recharger() {
    config = Config::charger(plate->config_dir() / "config.json");
    _appliquer_langue();
    // A sentence thread still running keeps the provider it started with.
    _construire_ia();
    _construire_dictee();
    synchros = construire_synchros(config);
    if (synchros.empty()) _arreter_synchro();
    _regler_alertes();
    log()->info("configuration rechargée (ia={}, dictée={})", ia->nom(), dictee->moteur->nom());
    _ia_locale_demarrer();
}

}  // namespace qova::app
