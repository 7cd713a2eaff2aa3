#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/reglages.h"
#include "ui/couleurs.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::platform {
class Plateforme;
class SecretStore;
}  // namespace qova::platform

namespace qova::ui {

class OngletDictee;

// The outcome of a connection test: `erreur` names the type of an error the test raised
// instead of answering (then `ok` and `message` mean nothing).
struct ResultatConnexion {
    bool ok = false;
    std::string message;  // in the user's language, one "✅ …" or "❌ …" line per provider
    std::string erreur;
};

using LireSecret = std::function<std::optional<std::string>(const std::string&)>;

// What the AI tab needs of the AI layer, which the window cannot see: the controller supplies it.
struct ServicesIA {
    // Builds the provider chain of an `ai` section, reading its keys with `lire` before it
    // returns, then tests the connection on a background thread and hands the outcome to
    // `rendu` on that thread.
    std::function<void(const core::Reglages::IA& section, const LireSecret& lire,
                       std::function<void(ResultatConnexion)> rendu)>
        tester;
};

// The local AI runtime as the AI tab offers it to install, use or remove.
struct ServicesIALocale {
    std::function<bool()> installee;
    // Removes the runtime; failures reach the button's handler.
    std::function<void()> supprimer;
    std::string modele_nom, modele_id, url;
    double taille_totale_go = 0;
    // Opens the install dialog over `parent`; `fin` runs on the user-interface thread when the
    // dialog ends, with whether the runtime is now installed.
    std::function<void(const tk::Widget& parent, std::function<void(bool)> fin)> installer;
};

// What the Dictation tab needs of the dictation layer, which the window cannot see.
struct ServicesDictee {
    struct Micro {
        std::optional<int> index;
        std::string nom;
    };
    // The capture devices; empty when none is found.
    std::function<std::vector<Micro>()> micros;
    // The engine a `dictee` section makes: its name, whether it can transcribe now, and if not
    // what it lacks, in the user's words; the installed speech model's digest when known; and
    // whether the missing piece is the model the download button fetches.
    struct Moteur {
        std::string nom;
        bool disponible = false;
        std::string manque;
        std::string empreinte;
        bool modele_a_telecharger = false;
    };
    std::function<Moteur(const core::Reglages::Dictee& section)> moteur;
    // Whether audio can be captured from the default device.
    std::function<bool()> capture;
    // Opens the speech-model download over `parent`; `fin` runs on the user-interface thread
    // with whether the model is now installed.
    std::function<void(const tk::Widget& parent, std::function<void(bool)> fin)> telecharger;
};

// Everything the settings window works with, given by the controller.
struct ContexteParametres {
    platform::Plateforme* plate = nullptr;
    // "config.json": read afresh and changed key by key (platform::Config::modifier).
    std::filesystem::path config;
    std::string commande_lancement;
    // The controller's reload, after every save.
    std::function<void()> apres_sauvegarde;
    // Quits the application; no quit button without it.
    std::function<void()> quitter;
    // Opens a web page in the default browser; false when it could not.
    std::function<bool(const std::string& url)> ouvrir;
    // The product page of the current language.
    std::function<std::string()> url_produit;
    ServicesIA ia;
    // Absent while the program has no local AI runtime: the AI tab then offers none.
    std::optional<ServicesIALocale> ia_locale;
    // Absent while the program has no dictation: no such tab.
    std::optional<ServicesDictee> dictee;
};

// A named font of the default family at `taille` points, made at first use.
std::string police_defaut(tk::Interpreteur& tk, int taille, bool gras, bool souligne = false);

// A link: underlined text in the colour LIEN, a hand cursor, a left click opens `url`.
tk::Widget lien(const tk::Widget& parent, const std::string& texte, const std::string& url,
                const std::function<bool(const std::string&)>& ouvrir,
                const tk::Options& placement = {});

// The tabbed settings window. Every tab saves its own keys on its own button, then calls the
// controller's reload. Everything runs on the user-interface thread.
class FenetreParametres {
  public:
    enum class Onglet { general, langue, ia, dictee, apropos };

    FenetreParametres(tk::Interpreteur& racine, ContexteParametres contexte);
    // Leaves the toplevel to Tk (the interpreter may already be gone); results still on
    // their way find the window dead and are dropped.
    ~FenetreParametres();
    FenetreParametres(const FenetreParametres&) = delete;
    FenetreParametres& operator=(const FenetreParametres&) = delete;

    // Whether the toplevel is still open.
    bool existe() const;
    void lever();
    // Selects a tab; a tab the window does not have is ignored.
    void selectionner(Onglet onglet);
    // Rebuilds the whole window in the current language, at the same place, on the same tab.
    void _recharger_fenetre();

    const tk::Widget& fenetre() const { return fenetre_; }
    const tk::Widget& onglets() const { return onglets_; }
    // The widgets the tests drive and read.
    struct Champs {
        tk::Widget autostart, reapparition, enregistrer_general, resultat_general;
        tk::Widget notification, son, retard_max;   // how ringing reminders reach the user
        std::map<std::string, tk::Widget> langues;  // radio button by language code
        tk::Widget aide, url, modele, cle, etat_cle, coffre, ordre, resultat, tester,
            enregistrer_ia;
        std::map<std::string, tk::Widget> fournisseurs, repli;  // by provider code
        tk::Widget statut_locale, bouton_locale;
    };
    const Champs& champs() const { return champs_; }
    // The Dictation tab; null when the window has none.
    OngletDictee* dictee() const { return dictee_.get(); }

  private:
    void _construire();
    // The settings as "config.json" holds them now.
    core::Reglages _lire_reglages() const;
    tk::Widget _onglet(const std::string& titre);
    void _onglet_general(const tk::Widget& cadre);
    void _sauver_general();
    void _alertes_general(const tk::Widget& cadre);
    void _changer_autostart();
    void _onglet_langue(const tk::Widget& cadre);
    void _choisir_langue(const std::string& code);
    void _onglet_apropos(const tk::Widget& cadre);

    // The AI tab (parametres_ia.cpp).
    void _onglet_ia(const tk::Widget& cadre);
    void _bloc_repli(const tk::Widget& cadre);
    void _maj_ia_locale();
    void _installer_ia_locale();
    void _activer_ia_locale();
    void _memoriser();
    void _maj_repli();
    std::vector<std::string> _secours() const;
    void _maj_formulaire(bool memoriser = true);
    // Where keys live and the shown provider's key state; "checking" until the store is chosen
    // (on another thread), looked at again meanwhile.
    void _maj_coffre();
    void _maj_etat_cle();
    core::Reglages::IA _config_ia_courante();
    std::optional<std::string> _lire_secret_formulaire(const std::string& nom);
    void _tester();
    void _sauver_ia();
    void _resultat(const std::string& texte, const char* couleur);
    std::string _code_choisi() const;

    // A Tcl variable of this build of the window.
    std::string _variable(const std::string& nom) const;
    std::string _lire(const std::string& variable) const;
    void _ecrire(const std::string& variable, const std::string& valeur) const;
    // A command for -command options, tied to this build's toplevel.
    std::string _commande(std::function<void()> action) const;

    tk::Interpreteur& tk_;
    ContexteParametres ctx_;
    // Null until the platform has chosen it: the window never waits on the keyring.
    platform::SecretStore* coffre_;
    tk::Widget fenetre_, onglets_;
    std::map<Onglet, tk::Widget> cadres_;
    Champs champs_;
    std::unique_ptr<OngletDictee> dictee_;
    int generation_ = 0;

    // The AI tab's state.
    using Reglage = core::Reglages::Fournisseur;
    std::map<std::string, Reglage> reglages_;
    std::string prov_precedent_ = "none";
    std::vector<std::string> ordre_repli_;

    // Replaced at every rebuild: work started for an earlier build finds it cleared.
    std::shared_ptr<bool> vivant_;
};

// The settings window of `instance`, raised when it is still open, otherwise a new one made
// in that slot.
FenetreParametres& ouvrir_parametres(std::unique_ptr<FenetreParametres>& instance,
                                     tk::Interpreteur& racine, ContexteParametres contexte);

}  // namespace qova::ui
