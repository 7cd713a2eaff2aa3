// A power cut at each sync the store makes, during an upgrade of an older store and the
// everyday writes: after the "reboot" the store opens, passes SQLite's integrity check and holds
// every write whose operation had reported success.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include "core/disque_coupure.h"
#include "core/migrations.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "support/temp_home.h"

namespace qova::core {
namespace {

namespace fs = std::filesystem;
using test::DisqueCoupure;

// An older store (the first schema only) holding one reminder, made before the cut can happen.
void preparer_ancienne_base(const fs::path& chemin) {
    // Runs before DisqueCoupure exists, so these writes go through SQLite's usual VFS: their syncs
    // are not counted, and the model later finds the file with content and takes it as durable.
    fs::create_directories(chemin.parent_path());
    SQLite::Database db(chemin, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(std::string(CREER_SCHEMA_MIGRATIONS));
    for (const auto instruction : MIGRATION_1) db.exec(std::string(instruction));
    // Records version 1 as the one reached, so that opening the store has an upgrade to make.
    db.exec("INSERT INTO schema_migrations VALUES (1, '2026-12-01T08:00:00Z')");
    db.exec(
        "INSERT INTO reminders (id, body, status, created_at, updated_at) VALUES "
        "('ancien', 'écrit avant', 'scheduled', '2026-12-01T08:00:00Z', '2026-12-01T08:00:00Z')");
}

// An absent reminder gives nullopt, which compares unequal to every Statut, so checks such as ==
// Statut::done fail on a lost reminder with no case of their own.
std::optional<Statut> statut(Storage& store, const std::string& id) {
    const auto r = store.get(id);
    return r ? std::optional(r->status) : std::nullopt;
}

// Known only from what creer returns during a run, and carried from there to the checks made after
// the reboot.
struct Ids {
    std::string note, rappel;
};

// Each step an operation that reports success, and what must then survive any cut.
struct Etape {
    const char* nom;
    std::function<void(MoteurRappels&, Ids&)> faire;
    std::function<bool(Storage&, const Ids&)> tenu;
};

// One ordered list for both the run and the checks. Later steps use what earlier ones made: "fait"
// and "report" need the ids from "note" and "rappel", and "suppression" removes "imp" from the
// import. A tenu must also stay true after the steps that follow it, so "note" and "rappel" check
// only that the reminder exists, and "import" looks at "imp2", which no step deletes.
const std::vector<Etape>& etapes() {
    using namespace std::chrono_literals;
    static const std::vector<Etape> toutes{
        {"note", [](MoteurRappels& m, Ids& ids) { ids.note = m.creer("acheter du pain").id; },
         [](Storage& s, const Ids& ids) { return statut(s, ids.note).has_value(); }},
        {"rappel",
         [](MoteurRappels& m, Ids& ids) {
             ids.rappel = m.creer("dentiste", "", maintenant_utc() + 1h).id;
         },
         [](Storage& s, const Ids& ids) { return statut(s, ids.rappel).has_value(); }},
        {"fait", [](MoteurRappels& m, Ids& ids) { m.terminer(ids.note); },
         [](Storage& s, const Ids& ids) { return statut(s, ids.note) == Statut::done; }},
        {"report", [](MoteurRappels& m, Ids& ids) { m.reporter(ids.rappel, 600); },
         [](Storage& s, const Ids& ids) { return statut(s, ids.rappel) == Statut::snoozed; }},
        {"import",
         [](MoteurRappels& m, Ids&) {
             m.storage().importer(
                 {{"format", 1},
                  {"rappels",
                   {{{"body", "importé"}, {"id", "imp"}, {"status", "scheduled"}},
                    {{"body", "gardé"}, {"id", "imp2"}, {"status", "scheduled"}}}}});
         },
         [](Storage& s, const Ids&) { return statut(s, "imp2").has_value(); }},
        {"synchro",
         [](MoteurRappels& m, Ids&) {
             m.refleter({.source = "qova-core", .remote_id = "a1", .body = "alerte"});
         },
         [](Storage& s, const Ids&) { return s.par_remote("qova-core", "a1").has_value(); }},
        {"suppression", [](MoteurRappels& m, Ids&) { m.supprimer("imp"); },
         [](Storage& s, const Ids&) { return !statut(s, "imp").has_value(); }},
    };
    return toutes;
}

struct Partie {
    int syncs = 0;
    // Empty when the run never reached the sync chosen for the cut.
    std::optional<DisqueCoupure::Image> image;
    int reussies = -1;  // operations done at the cut; the first is the upgrade
    Ids ids;
};

// Plays the upgrade and all the steps to the end, even when a cut falls on the way: the cut only
// takes a snapshot, and the program does not notice it. A coupure of 0 asks for no cut and serves
// to count the syncs.
Partie jouer(const fs::path& chemin, int coupure, DisqueCoupure::Perte perte) {
    preparer_ancienne_base(chemin);
    DisqueCoupure disque(coupure, perte);
    Partie partie;
    {
        // Opening the store makes the upgrade, hence the count of 1 as soon as the constructor
        // returns.
        Storage store(chemin);
        disque.operations_reussies = 1;
        MoteurRappels moteur(store);
        for (const Etape& etape : etapes()) {
            etape.faire(moteur, partie.ids);
            // Raised only after the step has returned, so a cut inside faire leaves that step out
            // of what must survive.
            ++disque.operations_reussies;
        }
    }
    // Read after the block, once the store is closed, so that syncs made while closing are counted
    // and can be cut too.
    partie.syncs = disque.syncs();
    partie.image = disque.image();
    partie.reussies = disque.reussies_a_la_coupure();
    return partie;
}

// The disk after the reboot, in `dossier`; shared memory does not outlive a cut.
fs::path redemarrer(const DisqueCoupure::Image& image, const fs::path& dossier) {
    fs::create_directories(dossier);
    for (const auto& [chemin, octets] : image) {
        // Files keep their names side by side, because SQLite finds a WAL by the name of its
        // database.
        const fs::path nom = fs::path(chemin).filename();
        if (nom.string().ends_with("-shm")) continue;
        std::ofstream(dossier / nom, std::ios::binary) << octets;
    }
    return dossier / "pinlet.sqlite3";
}

class CoupureDeCourant : public ::testing::TestWithParam<DisqueCoupure::Perte> {
  protected:
    test::TempHome home;
};

// A first run without a cut counts the syncs, then the whole scenario is replayed once for each of
// them, in a folder of its own, with the cut one sync later each time.
TEST_P(CoupureDeCourant, RienDeConfirmeNEstPerdu) {
    const int syncs = jouer(home.root() / "compte" / "pinlet.sqlite3", 0, GetParam()).syncs;
    EXPECT_GT(syncs, static_cast<int>(etapes().size())) << "every write is synced";
    for (int coupure = 1; coupure <= syncs; ++coupure) {
        SCOPED_TRACE("coupure à la synchronisation " + std::to_string(coupure));
        const fs::path essai = home.root() / std::to_string(coupure);
        const Partie partie = jouer(essai / "avant" / "pinlet.sqlite3", coupure, GetParam());
        ASSERT_TRUE(partie.image);
        const fs::path apres = redemarrer(*partie.image, essai / "apres");
        {
            // Looks at the file before Storage does: opening the store would upgrade it again and
            // hide a lost version. The connection is writable so that SQLite can recover the WAL.
            SQLite::Database db(apres, SQLite::OPEN_READWRITE);
            EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
            // A cut during the upgrade may leave the older version; only a finished upgrade has to
            // be found.
            if (partie.reussies >= 1)
                EXPECT_EQ(db.execAndGet("SELECT max(version) FROM schema_migrations").getInt(),
                          MIGRATIONS.back().version)
                    << "the upgrade reported done, then lost";
        }
        Storage store(apres);
        EXPECT_TRUE(statut(store, "ancien")) << "a reminder of the older store";
        // The count includes the upgrade, so step i is at index i - 1: with reussies at 3, the
        // steps "note" and "rappel" are checked.
        for (int i = 1; i < partie.reussies; ++i) {
            const Etape& etape = etapes()[static_cast<std::size_t>(i - 1)];
            EXPECT_TRUE(etape.tenu(store, partie.ids)) << etape.nom << " reported done, then lost";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pertes, CoupureDeCourant,
                         ::testing::Values(DisqueCoupure::Perte::non_synchronise,
                                           DisqueCoupure::Perte::dechire),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique.
                             return info.param == DisqueCoupure::Perte::dechire
                                        ? std::string("Dechiree")
                                        : std::string("NonSynchronisee");
                         });

}  // namespace
}  // namespace qova::core
