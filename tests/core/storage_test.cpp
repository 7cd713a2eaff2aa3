/*
 * Exercises the reminder store through its public calls and, where the stored form matters,
 * through a second raw SQLite connection to the same file. The TEST_P cases work on a file under a
 * temporary home and run for each usage; the others use ":memory:", except the last, which needs a
 * file so that raw SQL can plant rows in it. A typical case writes with upsert, reads back with
 * get, lister or par_remote, and compares with the record upsert returned, because the store sets
 * updated_at itself. Each case opens its own store, so nothing carries over between them.
 */
#include "core/storage.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include "core/champs_rappel.h"
#include "core/migrations.h"
#include "support/horodatage.h"
#include "support/temp_home.h"
#include "support/usages.h"

namespace qova::core {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Keeps the order of the list, so one comparison checks both which reminders were selected and how
// they were sorted.
std::vector<std::string> ids(const std::vector<Rappel>& rappels) {
    std::vector<std::string> out;
    for (const auto& r : rappels) out.push_back(r.id);
    return out;
}

// Reads the first column of each row as text, whatever its SQL type; this is why the integer
// versions 1 and 2 are compared with "1" and "2" below.
std::vector<std::string> colonne(SQLite::Database& db, const std::string& sql) {
    std::vector<std::string> out;
    SQLite::Statement st(db, sql);
    while (st.executeStep()) out.push_back(st.getColumn(0).getString());
    return out;
}

// The same store whether the running program shares it between threads or a command uses it
// on its single connection.
class StorageFichier : public ::testing::TestWithParam<Usage> {
  protected:
    // Must stay declared before chemin, whose initialiser calls home.data(): members are
    // initialised in declaration order.
    test::TempHome home;
    fs::path chemin = home.data() / "qova" / "pinlet.sqlite3";
};

TEST_P(StorageFichier, OuvertureCreeLeDossierEtAppliqueLesMigrationsUneFois) {
    Storage store(chemin, GetParam());
    EXPECT_TRUE(fs::exists(chemin));
    EXPECT_EQ(store.path(), chemin);
    // The constructor has already brought the schema up to date, so an explicit migrate finds no
    // version left to apply and returns an empty list.
    EXPECT_EQ(store.migrate(), std::vector<int>{});
    // Opened while the first store still holds the file: a second opening must not apply anything
    // again.
    Storage encore(chemin, GetParam());
    EXPECT_EQ(encore.migrate(), std::vector<int>{});

    // SQLiteCpp opens read-only by default, so this connection can inspect the file but neither
    // create nor migrate it.
    SQLite::Database db(chemin);
    EXPECT_EQ(colonne(db, "SELECT version FROM schema_migrations ORDER BY version"),
              (std::vector<std::string>{"1", "2"}));
    // WAL mode is recorded in the database file, so an independent connection sees the mode that
    // the store chose.
    EXPECT_EQ(colonne(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

// Compares what SQLite reports about the schema, not the text of the CREATE statements, so only a
// real change of column, default, key or index breaks it. The notnull and unique columns are
// quoted because both are SQL keywords, and IFNULL is needed because concatenating a NULL default
// would turn the whole line into NULL.
TEST_P(StorageFichier, SchemaExact) {
    Storage store(chemin, GetParam());
    SQLite::Database db(chemin);
    // name, type, not null, default, primary key, in column order
    EXPECT_EQ(
        colonne(db,
                "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                "IFNULL(dflt_value, '-') || ' ' || pk FROM pragma_table_info('reminders')"),
        (std::vector<std::string>{
            "id TEXT 0 - 1", "body TEXT 1 - 0", "title TEXT 1 '' 0", "severity TEXT 1 'normal' 0",
            "status TEXT 1 - 0", "due_at TEXT 0 - 0", "source TEXT 1 'local' 0",
            "remote_id TEXT 0 - 0", "remote_version INTEGER 0 - 0", "hidden_until TEXT 0 - 0",
            "created_at TEXT 1 - 0", "updated_at TEXT 1 - 0", "kind TEXT 1 'reminder' 0"}));
    // action_id shows 0 for "not null" although it is the primary key: SQLite does not imply NOT
    // NULL for a text key.
    EXPECT_EQ(colonne(db,
                      "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || pk "
                      "FROM pragma_table_info('pending_actions')"),
              (std::vector<std::string>{"action_id TEXT 0 1", "reminder_id TEXT 1 0",
                                        "action TEXT 1 0", "expected_version INTEGER 0 0",
                                        "seconds INTEGER 0 0", "created_at TEXT 1 0"}));
    // Origin 'c' keeps the indexes made by CREATE INDEX and leaves out the one SQLite builds by
    // itself for the text primary key. In "reminders_remote 1 1" the two figures mean unique and
    // partial.
    EXPECT_EQ(colonne(db,
                      "SELECT name || ' ' || \"unique\" || ' ' || partial "
                      "FROM pragma_index_list('reminders') WHERE origin = 'c' ORDER BY name"),
              (std::vector<std::string>{"reminders_due 0 0", "reminders_remote 1 1",
                                        "reminders_status 0 0"}));
    EXPECT_EQ(
        colonne(db, "SELECT group_concat(name, ',') FROM pragma_index_info('reminders_remote')"),
        std::vector<std::string>{"source,remote_id"});
    // The record's field table names every column of the migrated schema, and no other.
    std::vector<std::string> champs(NOMS_CHAMPS.begin(), NOMS_CHAMPS.end());
    // Sorted by bytes, the same order as ORDER BY name under SQLite's default collation, so the
    // two lists can be compared directly.
    std::sort(champs.begin(), champs.end());
    EXPECT_EQ(colonne(db, "SELECT name FROM pragma_table_info('reminders') ORDER BY name"), champs);
}

// Builds a version 1 database by hand, then lets the store upgrade it, to check what migration 2
// does to rows that already exist.
TEST_P(StorageFichier, Migration2FaitDesNotesDesRappelsSansEcheance) {
    // SQLite creates a missing file but not a missing folder, and here the raw connection comes
    // before the store.
    fs::create_directories(chemin.parent_path());
    {
        // The inner block closes this connection before the store opens the file.
        SQLite::Database db(chemin, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(std::string(CREER_SCHEMA_MIGRATIONS));
        for (auto instruction : MIGRATION_1) db.exec(std::string(instruction));
        // Records version 1 as applied, so that opening the store has only version 2 left to run.
        db.exec("INSERT INTO schema_migrations VALUES (1, '2025-01-01T00:00:00Z')");
        db.exec(
            "INSERT INTO reminders (id, body, status, due_at, created_at, updated_at) VALUES "
            "('a', 'sans heure', 'active', NULL, '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z'),"
            "('b', 'avec heure', 'active', '2025-01-02T00:00:00Z', '2025-01-01T00:00:00Z', "
            "'2025-01-01T00:00:00Z'),"
            "('c', 'fini', 'done', NULL, '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')");
    }
    Storage store(chemin, GetParam());
    EXPECT_EQ(store.migrate(), std::vector<int>{});
    auto a = store.get("a"), b = store.get("b"), c = store.get("c");
    // The undated "a" becomes a voro and goes from active to scheduled. The dated "b" keeps both
    // its kind and its status. The undated "c" becomes a voro too but stays done: a finished
    // reminder is not scheduled again.
    EXPECT_EQ(std::tie(a->kind, a->status), std::tuple(Nature::voro, Statut::scheduled));
    EXPECT_EQ(std::tie(b->kind, b->status), std::tuple(Nature::reminder, Statut::active));
    EXPECT_EQ(std::tie(c->kind, c->status), std::tuple(Nature::voro, Statut::done));
}

// The TEST_P cases above run only through this instantiation, once per value of test::USAGES.
INSTANTIATE_TEST_SUITE_P(Usages, StorageFichier, test::USAGES, test::nom_usage);

TEST(StorageMemoire, MigreEtGardeSesDonnees) {
    Storage store(":memory:");
    EXPECT_EQ(store.migrate(), std::vector<int>{});
    store.upsert(Rappel({.body = "x", .id = "a"}));
    EXPECT_EQ(store.get("a")->body, "x");
    // The special name must reach SQLite as it is; treated as a path, it would leave a file of
    // that name in the working directory.
    EXPECT_FALSE(fs::exists(":memory:"));
}

// Writes the same id twice with every other field changed, to separate what an update replaces
// from what the first write fixes for good.
TEST(Storage, UpsertGardeIdentiteSourceEtCreation) {
    Storage store(":memory:");
    Rappel premier({.body = "avant",
                    .source = "qova_core",
                    .remote_id = "r1",
                    .remote_version = 1,
                    .id = "k",
                    .created_at = test::h("2026-01-01T00:00:00Z")});
    Rappel ecrit = store.upsert(premier);
    EXPECT_EQ(store.get("k"), ecrit);

    Rappel autre({.body = "après",
                  .title = "T",
                  .severity = Niveau::urgent,
                  .status = Statut::done,
                  .due_at = test::h("2026-02-02T00:00:00Z"),
                  .source = "local",
                  .remote_id = "r2",
                  .remote_version = 2,
                  .hidden_until = test::h("2026-02-03T00:00:00Z"),
                  .kind = Nature::voro,
                  .id = "k",
                  .created_at = test::h("2026-03-03T00:00:00Z"),
                  .updated_at = test::h("1999-01-01T00:00:00Z")});
    Rappel retour = store.upsert(autre);
    // The caller's updated_at is ignored: the store puts its own time in place of the 1999 value.
    EXPECT_NE(retour.updated_at, test::h("1999-01-01T00:00:00Z"));
    Rappel lu = *store.get("k");
    EXPECT_EQ(lu.body, "après");
    EXPECT_EQ(lu.title, "T");
    EXPECT_EQ(lu.severity, Niveau::urgent);
    EXPECT_EQ(lu.status, Statut::done);
    EXPECT_EQ(lu.due_at, test::h("2026-02-02T00:00:00Z"));
    EXPECT_EQ(lu.remote_version, 2);
    EXPECT_EQ(lu.hidden_until, test::h("2026-02-03T00:00:00Z"));
    EXPECT_EQ(lu.kind, Nature::voro);
    EXPECT_EQ(lu.updated_at, retour.updated_at);
    // These three keep their first values: the second write asked for "local", "r2" and March, and
    // the row still holds "qova_core", "r1" and January.
    EXPECT_EQ(lu.source, "qova_core");
    EXPECT_EQ(lu.remote_id, "r1");
    EXPECT_EQ(lu.created_at, test::h("2026-01-01T00:00:00Z"));
}

// Every field, none at its default, comes back the same from the store, from the map form and
// through an export imported elsewhere: the columns, the keys and the bindings are one table.
TEST(Storage, ChaqueChampRevientDeLaBaseDuDictEtDeLExport) {
    Storage store(":memory:");
    const Rappel r({.body = "b",
                    .title = "t",
                    .severity = Niveau::urgent,
                    .status = Statut::cancelled,
                    .due_at = test::h("2026-09-08T14:00:00Z"),
                    .source = "qova_core",
                    .remote_id = "r",
                    .remote_version = -7,
                    .hidden_until = test::h("2026-09-08T15:00:00Z"),
                    .kind = Nature::voro,
                    .id = "k",
                    .created_at = test::h("2020-01-02T03:04:05Z"),
                    .updated_at = test::h("2021-01-02T03:04:05Z")});
    const Rappel ecrit = store.upsert(r);
    // updated_at is the one field the store may change, so it is copied from the result and the
    // rest must equal the input.
    Rappel attendu = r;
    attendu.updated_at = ecrit.updated_at;
    EXPECT_EQ(ecrit, attendu);
    EXPECT_EQ(store.get("k"), ecrit);
    EXPECT_EQ(Rappel::from_dict(ecrit.to_dict()), ecrit);

    Storage copie(":memory:");
    // importer returns the number of reminders it took in.
    EXPECT_EQ(copie.importer(store.exporter()), 1);
    Rappel importe = copie.get("k").value();
    // The import may stamp a later time, or the same one within a second, so only the order is
    // checked; the field is then aligned for the full comparison.
    EXPECT_GE(importe.updated_at, ecrit.updated_at);
    importe.updated_at = ecrit.updated_at;
    EXPECT_EQ(importe, ecrit);
}

TEST(Storage, UneAlerteParSourceEtIdentifiantDistant) {
    Storage store(":memory:");
    store.upsert(Rappel({.body = "a", .source = "qova_core", .remote_id = "r", .id = "1"}));
    // Reminder "2" repeats the pair ("qova_core", "r") held by "1". The unique index refuses it,
    // and SQLite's error arrives as a std::runtime_error.
    EXPECT_THROW(
        store.upsert(Rappel({.body = "b", .source = "qova_core", .remote_id = "r", .id = "2"})),
        std::runtime_error);
    EXPECT_EQ(store.get("2"), std::nullopt);
    // The pair must be unique, not the remote id alone: "r" is accepted again under another
    // source. Reminders "4" and "5" share a source but have no remote id, so they do not clash
    // either.
    store.upsert(Rappel({.body = "c", .source = "autre", .remote_id = "r", .id = "3"}));
    store.upsert(Rappel({.body = "d", .id = "4"}));
    store.upsert(Rappel({.body = "e", .id = "5"}));
    EXPECT_EQ(store.par_remote("qova_core", "r")->id, "1");
    EXPECT_EQ(store.par_remote("autre", "r")->id, "3");
    EXPECT_EQ(store.par_remote("qova_core", "x"), std::nullopt);
    // Reminders 1, 3, 4 and 5; the refused one left no row.
    EXPECT_EQ(store.lister().size(), 4u);
}

TEST(Storage, ListerFiltreEtOrdonneCommeDuTexte) {
    Storage store(":memory:");
    // The id also serves as the body; the defaults describe a scheduled local reminder, so each
    // call names only what sets it apart.
    auto ajouter = [&](const char* id, std::optional<std::string> due, const char* cree,
                       Statut status = Statut::scheduled, Nature kind = Nature::reminder,
                       const char* source = "local") {
        store.upsert(Rappel({.body = id,
                             .status = status,
                             .due_at = test::h_ou_rien(due),
                             .source = source,
                             .kind = kind,
                             .id = id,
                             .created_at = test::h(cree)}));
    };
    ajouter("d10", "2026-09-08T10:00:00Z", "2026-09-01T00:00:00Z");
    ajouter("note", std::nullopt, "2026-09-08T09:00:00Z", Statut::scheduled, Nature::voro);
    ajouter("d08", "2026-09-08T08:00:00Z", "2026-09-02T00:00:00Z", Statut::active);
    ajouter("d08b", "2026-09-08T08:00:00Z", "2026-09-01T00:00:00Z", Statut::done);
    ajouter("d08a", "2026-09-08T08:00:00Z", "2026-09-01T00:00:00Z", Statut::snoozed,
            Nature::reminder, "qova_core");

    // Sorted by due time, or by creation time when there is none: "note", created at 09:00, falls
    // between 08:00 and 10:00. Equal due times go by creation, which puts "d08" last of its three.
    // "d08b" and "d08a" tie on both and keep the order they were written in, not that of their
    // ids.
    EXPECT_EQ(ids(store.lister()),
              (std::vector<std::string>{"d08b", "d08a", "d08", "note", "d10"}));
    // An empty status list means no filter, not an empty result.
    EXPECT_EQ(ids(store.lister({})), ids(store.lister()));
    EXPECT_EQ(ids(store.lister({Statut::scheduled, Statut::snoozed})),
              (std::vector<std::string>{"d08a", "note", "d10"}));
    EXPECT_EQ(ids(store.lister({Statut::scheduled}, "", Nature::voro)),
              std::vector<std::string>{"note"});
    EXPECT_EQ(ids(store.lister({}, "qova_core")), std::vector<std::string>{"d08a"});
    // Filters add up: the only snoozed reminder comes from "qova_core", so asking for "local" as
    // well leaves nothing.
    EXPECT_EQ(ids(store.lister({Statut::snoozed}, "local")), std::vector<std::string>{});
    // The source is compared as a plain value; read as SQL, this text would match every row.
    EXPECT_EQ(ids(store.lister({}, "x' OR 1=1 --")), std::vector<std::string>{});
}

// Times are whole seconds: 300 notes written in one second (ids in no particular order) are
// listed as they were written, and rewriting one does not move it.
TEST(Storage, NotesOfOneSecondAreListedInTheOrderTheyWereWritten) {
    Storage store(":memory:");
    std::vector<std::string> ordre;
    for (int i = 1; i <= 300; ++i) {
        // No id is given, so each note gets one of its own, read from the record upsert returns.
        Rappel note({.body = "item " + std::to_string(i),
                     .status = Statut::scheduled,
                     .kind = Nature::voro,
                     .created_at = test::h("2026-09-08T09:00:00Z")});
        ordre.push_back(store.upsert(note).id);
    }
    std::vector<std::string> ids_tries = ordre;
    std::sort(ids_tries.begin(), ids_tries.end());
    ASSERT_NE(ids_tries, ordre) << "the ids alone must not give the order";
    // Rewrites the oldest note: if an update gave its row a new place, item 1 would drop from
    // first to last.
    auto premiere = *store.get(ordre.front());
    premiere.body = "item 1 modifié";
    store.upsert(premiere);
    EXPECT_EQ(ids(store.lister({}, "", Nature::voro)), ordre);
}

// The second call meets an id that is already gone and must pass silently.
TEST(Storage, SupprimerEstSansErreurPourUnIdAbsent) {
    Storage store(":memory:");
    store.upsert(Rappel({.body = "x", .id = "a"}));
    store.supprimer("a");
    store.supprimer("a");
    EXPECT_EQ(store.get("a"), std::nullopt);
}

TEST(Storage, FileDActionsGardeLaPremiere) {
    Storage store(":memory:");
    store.queue_action("act-1", "qova_core:9", "snooze", 7, 600);
    // Reuses "act-1" with every other value changed. The queue keeps the first entry whole: no
    // error, no merge, and version 7 with 600 seconds survives.
    store.queue_action("act-1", "autre", "delete", 8, std::nullopt);
    store.queue_action("act-2", "qova_core:9", "acknowledge", std::nullopt);
    auto actions = store.pending_actions();
    ASSERT_EQ(actions.size(), 2u);
    // Looked up by id, so the test does not depend on the order in which actions are returned.
    auto premiere = std::find_if(actions.begin(), actions.end(),
                                 [](auto& a) { return a.action_id == "act-1"; });
    ASSERT_NE(premiere, actions.end());
    EXPECT_EQ(premiere->reminder_id, "qova_core:9");
    EXPECT_EQ(premiere->action, "snooze");
    EXPECT_EQ(premiere->expected_version, 7);
    EXPECT_EQ(premiere->seconds, 600);
    EXPECT_TRUE(depuis_iso(premiere->created_at).has_value());
    json d = premiere->to_dict();
    // Comparing the dumps also fixes the order of the keys, which ordered_json keeps as inserted.
    EXPECT_EQ(d.dump(), json({{"action_id", "act-1"},
                              {"reminder_id", "qova_core:9"},
                              {"action", "snooze"},
                              {"expected_version", 7},
                              {"seconds", 600},
                              {"created_at", premiere->created_at}})
                            .dump());
    store.complete_action("act-1");
    // Completing an unknown action is not an error and leaves "act-2" in the queue.
    store.complete_action("absente");
    ASSERT_EQ(store.pending_actions().size(), 1u);
    EXPECT_EQ(store.pending_actions()[0].seconds, std::nullopt);
}

TEST(Storage, LignesIllisiblesRefuseesALaLecture) {
    // Declared before the store, so the store is destroyed first and closes its file while the
    // home still exists.
    test::TempHome home;
    fs::path chemin = home.data() / "pinlet.sqlite3";
    Storage store(chemin);
    {
        // Without OPEN_CREATE the file must already exist; the store above has created and
        // migrated it.
        SQLite::Database db(chemin, SQLite::OPEN_READWRITE);
        // Plants values the record type cannot hold. SQLite stores 'sept' as text even in an
        // INTEGER column, because it cannot convert it. The refusal must therefore come when the
        // row is read.
        db.exec(
            "INSERT INTO reminders (id, body, status, created_at, updated_at, remote_version) "
            "VALUES ('a', 'x', 'perdu', 't', 't', NULL), ('b', 'x', 'active', 't', 't', 'sept')");
    }
    // A try block instead of EXPECT_THROW, because the message is checked too. FAIL returns from
    // the test without throwing, so the handler cannot swallow it.
    try {
        store.get("a");
        FAIL() << "statut inconnu accepté";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Statut inconnu");
    }
    try {
        store.get("b");
        FAIL() << "version textuelle acceptée";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Champ « remote_version » : entier ou null attendu");
    }
}

}  // namespace
}  // namespace qova::core
