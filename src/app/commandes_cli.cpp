/*
 * Runs one parsed command and turns its outcome into text and an exit status. executer_commande
 * hands the request to dispatcher, which serves what needs no reminder store and leaves the rest
 * to sur_la_base. That one opens the store, builds the engine over it and lends both to a handler
 * through a Contexte. Handlers write to the stream they are given and return a status; exceptions
 * they do not handle end in executer_commande, which prints them on the error stream.
 */
#include "app/commandes_cli.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

#include "app/bureau.h"
#include "app/commandes.h"
#include "app/duree.h"
#include "app/echappement.h"
#include "app/liens.h"
#include "core/analyseur.h"
#include "core/branding.h"
#include "core/caracteres.h"
#include "core/json_borne.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "i18n/langues.h"
#include "i18n/traduction.h"
#include "platform/files/config.h"
#include "platform/system/base.h"

namespace qova::app {
namespace {

using platform::Plateforme;

void dire_base_illisible(const core::BaseIllisible& e, std::ostream& err) {
    err << "Le fichier de données de QOVA Zozo n'est pas lisible :\n"
        << "  " << e.chemin.string() << "\n"
        << "Il est peut-être abîmé (coupure de courant, disque plein, copie interrompue).\n"
        << "Rien n'a été supprimé. Pour repartir sur une base neuve en gardant l'ancienne,\n"
        << "renommez ce fichier puis relancez QOVA Zozo.\n";
}

std::string joindre(const std::vector<std::string>& mots) {
    std::string texte;
    for (const auto& mot : mots) texte += (texte.empty() ? "" : " ") + mot;
    return texte;
}

// The result has 15 characters, eight of date, a dash and six of time, which fits the buffer: 5
// March 2024 at 09:07:03 gives 20240305-090703.
std::string heure_locale_fichier(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char tampon[32];
    std::strftime(tampon, sizeof tampon, "%Y%m%d-%H%M%S", &local);
    return tampon;
}

// Commands that never open the database.

int version(std::ostream& out) {
    out << core::PRODUCT_NAME << ' ' << core::VERSION << '\n';
    return 0;
}

int liens(Plateforme& plate, std::ostream& out) {
    const std::string voulue =
        platform::Config::charger(plate.config_dir() / "config.json").reglages().langue;
    // An empty setting falls back to the system's language. The code definir_langue returns, not
    // the one asked for, is printed and selects the product's address.
    const std::string code =
        i18n::definir_langue(voulue.empty() ? i18n::detecter_langue_systeme() : voulue);
    out << core::PUBLISHER_NAME << ": " << core::PUBLISHER_URL << '\n';
    out << core::PRODUCT_NAME << " (" << code << "): " << url_produit(code) << '\n';
    return 0;
}

int chemins(Plateforme& plate, std::ostream& out) {
    out << "config   : " << (plate.config_dir() / "config.json").string() << '\n';
    // sur_la_base spells out this same database path; change both together, or this command names
    // a file other than the one opened.
    out << "données  : " << (plate.data_dir() / "pinlet.sqlite3").string() << '\n';
    out << "journal  : " << (plate.log_dir() / "qova-voro.log").string() << '\n';
    return 0;
}

// A state other than on or off changes nothing and only reports. The platform is asked again after
// a change, so the line shows its answer, not the request.
int autostart(const Demande& d, Plateforme& plate, std::ostream& out) {
    if (d.etat == "on") plate.activer_demarrage_auto(true, platform::commande_lancement());
    if (d.etat == "off") plate.activer_demarrage_auto(false, platform::commande_lancement());
    out << "démarrage automatique : " << (plate.demarrage_auto_actif() ? "activé" : "désactivé")
        << '\n';
    return 0;
}

// Commands on the reminder store.

struct Contexte {
    Plateforme& plate;
    core::Storage& storage;
    core::MoteurRappels& moteur;
    std::ostream& out;
};

int note(const Demande& d, Contexte& c) {
    const auto maintenant = core::maintenant_utc();
    const auto analyse = core::analyser(joindre(d.mots), maintenant);
    std::optional<core::Instant> due = analyse.due_at;
    // A delay given as an option replaces any date found in the sentence; both start from the one
    // instant read above.
    if (d.dans) due = maintenant + _duree(*d.dans);
    // The option's check admits only the known levels; a marker in the sentence raises the
    // default one.
    const auto r = c.moteur.creer(
        analyse.body, "", due, std::max(core::niveau_depuis(d.niveau).value(), analyse.severity));
    c.out << r.id << "  " << core::texte(r.kind) << "  " << core::texte(r.status) << "  "
          << core::iso(r.due_at).value_or("sans heure") << "  " << controles_echappes(r.body)
          << '\n';
    return 0;
}

// `texte` escaped and padded to `largeur` columns as fmt's "{:<N}" pads it, then a space. Plain
// ASCII, what the ids, words and dates of almost every row hold, needs no width computation.
void colonne(fmt::memory_buffer& sortie, std::string_view texte, std::size_t largeur) {
    const std::string vu = controles_echappes(texte);
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters; without them, size in bytes equals
    // width in columns. A 4-letter word in a column of 8 gets four spaces, then the separator.
    // Longer text is kept whole.
    if (std::all_of(vu.begin(), vu.end(), [](unsigned char o) { return o < 0x80; })) {
        sortie.append(vu);
        for (std::size_t n = vu.size(); n < largeur; ++n) sortie.push_back(' ');
    } else {
        fmt::format_to(std::back_inserter(sortie), "{:<{}}", vu, largeur);
    }
    sortie.push_back(' ');
}

int liste(Contexte& c) {
    // One line per reminder whatever its fields hold: imported text may carry anything. Rows
    // are written as they are read, in blocks.
    constexpr std::size_t BLOC = 64 * 1024;
    fmt::memory_buffer sortie;
    c.storage.parcourir([&](const core::Rappel& r) {
        colonne(sortie, r.id, 32);
        colonne(sortie, core::texte(r.kind), 8);
        colonne(sortie, core::texte(r.status), 9);
        colonne(sortie, r.source, 9);
        colonne(sortie, core::iso(r.due_at).value_or("-"), 20);
        // Cut before escaping, so that the cut cannot fall inside an escape; the printed text may
        // then exceed 60 characters.
        sortie.append(controles_echappes(core::premiers_caracteres(r.body, 60)));
        sortie.push_back('\n');
        // Tested after a whole row, so a block may slightly exceed the limit; the write after the
        // loop sends what remains.
        if (sortie.size() >= BLOC) {
            c.out.write(sortie.data(), static_cast<std::streamsize>(sortie.size()));
            sortie.clear();
        }
    });
    c.out.write(sortie.data(), static_cast<std::streamsize>(sortie.size()));
    return 0;
}

// An unknown id is an ordinary answer, told on the output stream with status 1; other exceptions
// go up to executer_commande.
int terminer(const Demande& d, Contexte& c) {
    try {
        const auto r = c.moteur.terminer(d.id);
        c.out << controles_echappes(r.id) << " → " << core::texte(r.status) << '\n';
        return 0;
    } catch (const core::RappelInconnu&) {
        c.out << "rappel inconnu : " << controles_echappes(d.id) << '\n';
        return 1;
    }
}

int supprimer(const Demande& d, Contexte& c) {
    try {
        // The engine returns the reminder it removed, so its body can still be shown after the
        // deletion.
        const auto r = c.moteur.supprimer(d.id);
        c.out << controles_echappes(r.id) << " supprimé — "
              << controles_echappes(core::premiers_caracteres(r.body, 60)) << '\n';
        return 0;
    } catch (const core::RappelInconnu&) {
        c.out << "rappel inconnu : " << controles_echappes(d.id) << '\n';
        return 1;
    }
}

int exporter(const Demande& d, Contexte& c) {
    // Said only once the file is in place.
    const auto chemin = c.storage.exporter_fichier(d.chemin);
    c.out << "exporté : " << chemin.string() << '\n';
    return 0;
}

// Only JSON errors are reworded, to name the file; other exceptions pass through unchanged.
nlohmann::ordered_json lire_export(const std::string& chemin) {
    try {
        return core::lire_json_fichier(chemin);
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("fichier JSON invalide : " + chemin);
    }
}

int importer(const Demande& d, Contexte& c) {
    // Reading the database as a file would take a second descriptor to it, whose close drops
    // the locks this process holds through SQLite.
    if (c.storage.est_fichier_de_la_base(d.chemin))
        throw std::invalid_argument("import refusé : " + d.chemin +
                                    " est la base de données elle-même");
    const int n = c.storage.importer(lire_export(d.chemin));
    c.out << "importés : " << n << '\n';
    return 0;
}

int sauvegarde(Contexte& c) {
    const auto nom = "pinlet-" + heure_locale_fichier(std::time(nullptr)) + ".sqlite3";
    const auto chemin = c.storage.sauvegarder(c.plate.data_dir() / "backups" / nom);
    c.out << "sauvegarde : " << chemin.string() << '\n';
    return 0;
}

// Success means only that the word was added to the command file: nothing here checks that an
// application is running. The word waits there until lire_commandes takes it.
int envoyer(const Demande& d, Contexte& c) {
    envoyer_commande(c.plate.state_dir(), d.commande);
    c.out << "demande envoyée\n";
    return 0;
}

int sur_la_base(const Demande& d, Plateforme& plate, std::ostream& out) {
    core::Storage storage(plate.data_dir() / "pinlet.sqlite3", core::Usage::ponctuel);
    core::MoteurRappels moteur(storage);
    Contexte c{plate, storage, moteur, out};
    const auto& cmd = d.commande;
    if (cmd == "note") return note(d, c);
    if (cmd == "liste") return liste(c);
    if (cmd == "terminer") return terminer(d, c);
    if (cmd == "supprimer") return supprimer(d, c);
    if (cmd == "export") return exporter(d, c);
    if (cmd == "import") return importer(d, c);
    if (cmd == "sauvegarde") return sauvegarde(c);
    // Any command not matched above is posted to the command file, so a new store command needs
    // its own test before this line.
    return envoyer(d, c);  // afficher, masquer
}

// Only run gives the platform away; the other commands borrow it, and it lives here until they
// return, so it outlasts the store they open. A command not named here opens the database.
int dispatcher(const Demande& d, std::unique_ptr<Plateforme> plate, std::ostream& out) {
    const auto& cmd = d.commande;
    if (cmd == "run") return lancer_bureau(std::move(plate));
    if (cmd == "version") return version(out);
    if (cmd == "liens") return liens(*plate, out);
    if (cmd == "chemins") return chemins(*plate, out);
    if (cmd == "autostart") return autostart(d, *plate, out);
    return sur_la_base(d, *plate, out);
}

}  // namespace

int executer_commande(const Demande& demande, std::unique_ptr<Plateforme> plate, std::ostream& out,
                      std::ostream& err) {
    // The first matching handler wins, so the narrower types stand before std::exception, from
    // which std::bad_alloc derives. Status 4 sets an unreadable database apart from the failures
    // that give 1.
    try {
        return dispatcher(demande, std::move(plate), out);
    } catch (const core::BaseIllisible& e) {
        dire_base_illisible(e, err);
        return 4;
    } catch (const std::bad_alloc&) {
        err << "mémoire insuffisante : la commande n'a pas pu aboutir\n";
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
}

}  // namespace qova::app
