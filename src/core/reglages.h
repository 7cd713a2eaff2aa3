#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/fournisseurs_ia.h"

// The user's settings as the program uses them. Every default lives here, as the members'
// initial values; the default tree a saved "config.json" starts from is made of them. Read and
// written by the controller and the windows alike; the file itself is platform::Config's.
namespace qova::core {

struct Reglages {
    using Arbre = nlohmann::ordered_json;

    // The note window.
    struct Fenetre {
        int taille_police = 14;
        int largeur = 330;
        int hauteur = 470;
        std::string mode_fenetre = "auto";  // not in the default tree
        int reapparition_minutes = 10;      // a memo hidden by the user comes back after them
    };

    // A provider's own settings in the `ai` section; empty when not set.
    struct Fournisseur {
        std::string model, base_url;
    };

    // The `ai` section: the main provider, its flat settings, the chain and each provider's own.
    struct IA {
        std::string provider{AUCUNE_IA};
        std::string model, base_url;                 // the main provider's (flat form)
        std::vector<std::string> fallback;           // as written, text entries only
        std::map<std::string, Fournisseur> propres;  // by code of FOURNISSEURS

        static IA lire(const Arbre& section);
        // `provider` first, then the fallback codes, without repeats or "none".
        std::vector<std::string> codes() const;
        // What `code` uses: its own values win; the flat ones apply only to the main provider.
        Fournisseur de(const std::string& code) const;
    };

    // `sync.qova_core`: the companion service's mirror.
    struct Synchro {
        bool enabled = false;
        std::string url = "http://127.0.0.1:18787";
        // The HTTP Host header; empty: none sent. Absent when the file holds no text there.
        std::optional<std::string> host = "127.0.0.1:8787";
        int interval_seconds = 5;  // a pass every this many ticks

        static Synchro lire(const Arbre& section);
    };

    // How a ringing reminder reaches the user outside the memo.
    struct Alertes {
        bool notification = true;
        bool son = true;
        int retard_max_heures = 0;  // 0: every late reminder still rings
    };

    struct Dictee {
        std::string moteur = "vosk";
        std::string modele_vosk;          // empty: the downloaded model
        std::string commande;             // "{wav}" stands for the recording
        int duree_max = 15;               // seconds
        std::optional<int> peripherique;  // none: the system's default input (not in the tree)
        std::string modele = "base";      // the Whisper engine's (not in the default tree)

        static Dictee lire(const Arbre& section);
    };

    Fenetre ui;
    IA ai;
    Synchro sync;
    Alertes alertes;
    Dictee dictee;
    bool tray = true;    // read at start only
    std::string langue;  // empty: automatic
    bool onboarding_fait = false;

    // A value of the wrong type in the tree reads as its default: the file is not checked at
    // load, its readers convert.
    static Reglages lire(const Arbre& arbre);

    // The tree a file is read over, in the order a saved file shows its keys. Built once.
    static const Arbre& defauts();
};

// The changes a writer makes to the file's tree, read afresh: each sets only the keys it
// names, so another window's or process's keys, and keys this program does not know, stay.
class Changements {
  public:
    explicit Changements(Reglages::Arbre& arbre) : arbre_(arbre) {}

    void taille_fenetre(int largeur, int hauteur);
    void reapparition(int minutes);
    void alertes(const Reglages::Alertes& alertes);
    void langue(const std::string& code);
    void onboarding_fait();
    // The main provider alone, with its flat model and address when given; the chain and the
    // other providers' settings stay.
    void fournisseur_principal(std::string_view code, const std::optional<std::string>& model,
                               const std::optional<std::string>& base_url);
    // The whole `ai` section, as the settings window saves it.
    void ia(const Reglages::IA& ia);
    // What the Dictation tab sets: engine, command, longest dictation, device.
    void dictee(const Reglages::Dictee& dictee);

  private:
    // The object under `cle` of the root, made an object first when it is anything else.
    Reglages::Arbre& section(const char* cle);

    Reglages::Arbre& arbre_;
};

}  // namespace qova::core
