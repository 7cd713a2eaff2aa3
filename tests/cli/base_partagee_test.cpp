// The command line on a store that other processes use at the same time, and on hostile
// input: real processes of the program on a real database file.
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "cli/programme_fr.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "support/chemins.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using BasePartagee = ProgrammeFr;

// The running memo's tick activates due reminders while `terminer` runs in other processes:
// a reminder marked done must never come back as ringing.
TEST_F(BasePartagee, TerminerPendantLeTickNestJamaisDefait) {
    core::Storage store(base());
    core::MoteurRappels moteur(store);
    const auto passe = core::iso(core::maintenant_utc() - 1h);
    for (int tour = 0; tour < 4; ++tour) {
        std::vector<std::string> ids;
        nlohmann::ordered_json rappels = nlohmann::ordered_json::array();
        for (int i = 0; i < 300; ++i) {
            ids.push_back("loc_t" + std::to_string(tour) + "_" + std::to_string(i));
            rappels.push_back({{"body", "dû"}, {"id", ids.back()}, {"due_at", passe}});
        }
        store.importer({{"format", 1}, {"rappels", rappels}});
        // Ids spread over the tick's whole pass.
        std::vector<std::unique_ptr<test::Enfant>> enfants;
        std::vector<std::string> termines;
        for (int i = 299; i >= 0; i -= 37) {
            termines.push_back(ids[i]);
            enfants.push_back(std::make_unique<test::Enfant>(
                std::vector<std::string>{binaire_qova(), "terminer", ids[i]}, env()));
        }
        auto tous_finis = [&] {
            bool fini = true;
            for (auto& e : enfants) fini = e->attendre(0ms).has_value() && fini;
            return fini;
        };
        while (!tous_finis()) moteur.tick();
        for (auto& e : enfants) EXPECT_EQ(e->attendre(0ms), 0) << "terminer failed";
        moteur.tick();
        for (const auto& id : termines) EXPECT_EQ(store.get(id)->status, core::Statut::done) << id;
    }
}

// Readers go beside a writer; a lock held past the time-out is "busy", never "damaged".
TEST_F(BasePartagee, BaseOccupeeNestPasAbimee) {
    ASSERT_EQ(lancer({"note", "premier"}).status, 0);
    {
        SQLite::Database ecrivain(base(), SQLite::OPEN_READWRITE);
        ecrivain.exec("BEGIN IMMEDIATE");
        ecrivain.exec("INSERT INTO schema_migrations VALUES (99, 'x')");
        const auto debut = std::chrono::steady_clock::now();
        const auto r = lancer({"liste"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("premier"), std::string::npos);
        EXPECT_LT(std::chrono::steady_clock::now() - debut, 3s);
        ecrivain.exec("ROLLBACK");
    }
    SQLite::Database verrou(base(), SQLite::OPEN_READWRITE);
    verrou.exec("PRAGMA locking_mode=EXCLUSIVE");
    verrou.exec("BEGIN EXCLUSIVE");
    verrou.exec("INSERT INTO schema_migrations VALUES (99, 'x')");
    for (const std::vector<std::string> args : {std::vector<std::string>{"liste"}, {"note", "x"}}) {
        const auto r = lancer(args);
        EXPECT_EQ(r.status, 1) << args[0] << r.err;
        EXPECT_NE(r.err.find("occupée"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("n'est pas lisible"), std::string::npos) << r.err;
    }
    verrou.exec("ROLLBACK");
}

// Nothing may write over the live database, whatever name leads to it; nothing is said
// before the export succeeded, and nothing is left behind.
TEST_F(BasePartagee, ExportNeRemplaceJamaisLaBase) {
    ASSERT_EQ(lancer({"note", "précieux"}).status, 0);
    fs::create_symlink(base(), home.root() / "lien.sqlite3");
    fs::create_hard_link(base(), home.root() / "dur.sqlite3");
    fs::create_directories(home.root() / "dossier");
    // An open connection keeps the WAL and shared-memory files in place.
    SQLite::Database ouverte(base(), SQLite::OPEN_READWRITE);
    ouverte.exec("SELECT count(*) FROM reminders");
    const std::string contenu = lire_fichier(base());
    for (const fs::path& destination :
         {base(), home.root() / "lien.sqlite3", home.root() / "dur.sqlite3",
          fs::path(base().string() + "-wal"), fs::path(base().string() + "-shm"),
          home.root() / "dossier"}) {
        const auto r = lancer({"export", destination.string()});
        EXPECT_EQ(r.status, 1) << destination;
        EXPECT_EQ(r.out, "") << destination;
        EXPECT_FALSE(r.err.empty()) << destination;
    }
    EXPECT_EQ(lire_fichier(base()), contenu);
    EXPECT_FALSE(fs::exists(home.root() / "dossier.tmp"));
    EXPECT_EQ(lancer({"terminer", "loc_absent"}).status, 1);  // the store still opens
    EXPECT_NE(lancer({"liste"}).out.find("précieux"), std::string::npos);
}

// A store the user may only read: listed, writes refused as "lecture seule", and no file left
// behind that would break the openings once it is writable again. Root writes anything, so as
// root the program runs as "nobody" on a home handed to it.
TEST_F(BasePartagee, BaseEnLectureSeule) {
    ASSERT_EQ(lancer({"note", "lisible"}).status, 0);
    std::vector<std::string> avant;
    if (::geteuid() == 0) {
        avant = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        ASSERT_EQ(::chown(home.root().c_str(), 65534, 65534), 0);
        for (const auto& e : fs::recursive_directory_iterator(home.root()))
            ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
    }
    const auto commande = [&](std::vector<std::string> args) {
        args.insert(args.begin(), binaire_qova());
        args.insert(args.begin(), avant.begin(), avant.end());
        return executer(args, env());
    };
    fs::permissions(base(), fs::perms::owner_read);
    const auto liste = commande({"liste"});
    EXPECT_EQ(liste.status, 0) << liste.err;
    EXPECT_NE(liste.out.find("lisible"), std::string::npos);
    const auto note = commande({"note", "refusé"});
    EXPECT_EQ(note.status, 1);
    EXPECT_NE(note.err.find("lecture seule"), std::string::npos) << note.err;
    EXPECT_EQ(note.err.find("n'est pas lisible"), std::string::npos) << note.err;
    for (const char* suffixe : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(base().string() + suffixe)) << suffixe;

    fs::permissions(base(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(commande({"note", "écrit"}).status, 0);
    EXPECT_NE(commande({"liste"}).out.find("écrit"), std::string::npos);
}

TEST_F(BasePartagee, EcheancesAuDelaDeLAn9999) {
    for (const char* dans : {"80000000h", "9999999999h", "99999999999999999999999s"}) {
        const auto r = lancer({"note", "lointain", "--dans", dans});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("  reminder  scheduled  9999-12-31T23:59:59Z  lointain\n"),
                  std::string::npos)
            << dans << " : " << r.out;
    }
    // Nothing rings at once.
    core::Storage store(base());
    EXPECT_TRUE(core::MoteurRappels(store).tick().empty());
}

// `liste` keeps one reminder to one line and never sends the terminal a control sequence.
TEST_F(BasePartagee, ListeEchappeLesCaracteresDeControle) {
    ecrire_fichier(home.root() / "piege.json", R"({"format": 1, "rappels": [
        {"body": "ligne un\nligne deux\tfin\u001b[31mrouge\u009b2J", "id": "loc_a\nb",
         "created_at": "2026-12-01T08:00:00Z"},
        {"body": "sage", "id": "loc_c", "created_at": "2026-12-02T08:00:00Z"}]})");
    ASSERT_EQ(lancer({"import", (home.root() / "piege.json").string()}).status, 0);
    const auto r = lancer({"liste"});
    const auto l = lignes(r.out);
    ASSERT_EQ(l.size(), 2u) << r.out;
    EXPECT_NE(l[0].find("loc_a\\nb"), std::string::npos) << l[0];
    EXPECT_NE(l[0].find("ligne un\\nligne deux\\tfin\\x1b[31mrouge\\u009b2J"), std::string::npos)
        << l[0];
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
}

TEST_F(BasePartagee, MotsDeNoteTelsQuelsTapes) {
    const struct {
        std::vector<std::string> mots;
        const char* body;
    } cas[] = {
        {{"[x]"}, "[x]"},
        {{"acheter", "[pain,lait]"}, "acheter [pain,lait]"},
        {{"a,b", "c"}, "a,b c"},
    };
    for (const auto& c : cas) {
        auto args = c.mots;
        args.insert(args.begin(), "note");
        const auto r = lancer(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with(std::string("  sans heure  ") + c.body + "\n")) << r.out;
    }
}

TEST_F(BasePartagee, SortiePleineEstUnEchec) {
    ASSERT_EQ(lancer({"note", "x"}).status, 0);
    const auto r = executer({"sh", "-c", "exec \"$0\" liste >/dev/full", binaire_qova()}, env());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sortie standard"), std::string::npos) << r.err;
}

TEST_F(BasePartagee, MessagesDuParseurEnFrancais) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cas[] = {
        {{"terminer"}, "argument obligatoire manquant"},
        {{"liste", "en-trop"}, "argument inattendu"},
        {{"note", "x", "--niveau", "extreme"}, "valeur refusée"},
    };
    for (const auto& c : cas) {
        const auto r = lancer(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string("qova-memo: erreur : ") + c.message), std::string::npos)
            << r.err;
    }
}

// Hostile JSON is refused with a message, never a crash or a memory blow-up.
TEST_F(BasePartagee, ImportDeJsonHostile) {
    std::string profond;
    for (int i = 0; i < 100000; ++i) profond += R"({"a":)";
    ecrire_fichier(home.root() / "profond.json", profond + "1" + std::string(100000, '}'));
    for (const std::string chemin :
         {(home.root() / "profond.json").string(), std::string("/dev/zero")}) {
        const auto r = lancer({"import", chemin});
        EXPECT_EQ(r.status, 1) << chemin << r.err;
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace qova::test
