// Reminders added from scripts: many `note` processes at once, each opening the store anew,
// beside readers and the running memo, all on one database file.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/programme_fr.h"
#include "support/attente.h"
#include "support/chemins.h"
#include "support/process.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int parametre(const char* nom, int defaut) {
    const char* valeur = std::getenv(nom);
    return valeur ? std::atoi(valeur) : defaut;
}

// Every process of the program carries the probe that reports a file closed under SQLite's
// locks: on POSIX such a close drops all of them, and other processes then rewrite pages under
// a reader that believes it holds a snapshot.
class NotesConcurrentes : public ProgrammeFr {
  protected:
    void SetUp() override {
        sonde_ = home.root() / "fermetures-sous-verrou.txt";
        env_ = env();
        env_["LD_PRELOAD"] = QOVA_SONDE_VERROUS;
        env_["QOVA_SONDE_VERROUS"] = sonde_.string();
        // The sanitized build wants its runtime first; the probe goes before it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env_["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    }

    std::string fermetures() const { return fs::exists(sonde_) ? lire_fichier(sonde_) : ""; }
    // What the probe reported, short enough to read in a failure: how many, and the first.
    std::string resume_fermetures() const {
        const auto texte = fermetures();
        const auto n = std::count(texte.begin(), texte.end(), '\n');
        return std::to_string(n) +
               " closed under lock, first: " + texte.substr(0, texte.find('\n'));
    }

    void noter_echec(const std::string& quoi, const Resultat& r) {
        std::lock_guard garde(verrou_);
        echecs_.push_back(quoi + " → " + std::to_string(r.status) + " " + r.out + r.err);
    }

    fs::path sonde_;
    std::map<std::string, std::string> env_;
    std::mutex verrou_;
    std::vector<std::string> echecs_;
};

// The probe sees the fault it is there for: a process that reads the database file through a
// second descriptor while SQLite holds it (here SQLite's own shell importing the file itself).
TEST_F(NotesConcurrentes, LaSondeVoitUneFermetureSousVerrou) {
    ASSERT_EQ(lancer({"note", "témoin"}).status, 0);
    const auto r = executer({"sqlite3", base().string(), "SELECT count(*) FROM reminders;",
                             ".import --csv " + base().string() + " poubelle"},
                            env_);
    EXPECT_NE(fermetures().find(base().filename().string()), std::string::npos)
        << "the probe saw nothing: " << r.out << r.err;
}

// Importing the database itself, under any of its names, is refused before the file is read.
TEST_F(NotesConcurrentes, ImporterLaBaseEstRefuseSansLaLire) {
    ASSERT_EQ(lancer({"note", "précieux"}).status, 0);
    fs::create_symlink(base(), home.root() / "lien.json");
    SQLite::Database ouverte(base(), SQLite::OPEN_READWRITE);  // keeps the WAL files in place
    ouverte.exec("SELECT count(*) FROM reminders");
    for (const fs::path& source :
         {base(), home.root() / "lien.json", fs::path(base().string() + "-wal"),
          fs::path(base().string() + "-shm")}) {
        const auto r = qova({"import", source.string()}, env_);
        EXPECT_EQ(r.status, 1) << source;
        EXPECT_NE(r.err.find("base de données elle-même"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fermetures().empty()) << resume_fermetures();
    EXPECT_NE(lancer({"liste"}).out.find("précieux"), std::string::npos);
}

TEST_F(NotesConcurrentes, ToutRappelConfirmeEstGardeEtLaBaseResteSaine) {
    const int ecrivains = parametre("QOVA_ECRIVAINS", 4);
    const int notes = parametre("QOVA_NOTES_PAR_ECRIVAIN", 20);
    ecrire_fichier(home.config() / "qova-memo" / "config.json",
                   R"({"langue": "fr", "onboarding_fait": true})");
    Enfant memo({binaire_qova(), "run"}, env_);
    ASSERT_TRUE(attendre_que([&] { return fs::exists(home.state() / "qova-memo" / "pinlet.pid"); }))
        << "the memo never started";

    std::mutex ids_verrou;
    std::set<std::string> confirmes;
    std::vector<std::thread> fils;
    for (int e = 0; e < ecrivains; ++e)
        fils.emplace_back([&, e] {
            for (int n = 0; n < notes; ++n) {
                const std::string texte = "tâche " + std::to_string(e) + "-" + std::to_string(n);
                const auto r = qova({"note", texte}, env_);
                if (r.status != 0 || r.out.find(texte) == std::string::npos) {
                    noter_echec("note " + texte, r);
                    continue;
                }
                std::lock_guard garde(ids_verrou);
                confirmes.insert(r.out.substr(0, r.out.find(' ')));
            }
        });
    std::atomic<bool> ecriture_finie = false;
    std::thread lecteur([&] {
        for (int tour = 0; !ecriture_finie; ++tour) {
            const auto export_ = (home.root() / ("export-" + std::to_string(tour % 2) + ".json"));
            for (const auto& args : {std::vector<std::string>{"liste"},
                                     std::vector<std::string>{"export", export_.string()}}) {
                const auto r = qova(args, env_);
                if (r.status != 0) noter_echec(args[0], r);
            }
        }
    });
    for (auto& f : fils) f.join();
    ecriture_finie = true;
    lecteur.join();
    EXPECT_EQ(memo.arreter(SIGTERM, 20s), 0);

    EXPECT_TRUE(echecs_.empty()) << echecs_.size() << " failed, first: " << echecs_.front();
    EXPECT_EQ(confirmes.size(), static_cast<size_t>(ecrivains * notes));
    SQLite::Database db(base(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    std::set<std::string> stockes;
    SQLite::Statement ids(db, "SELECT id FROM reminders");
    while (ids.executeStep()) stockes.insert(ids.getColumn(0).getString());
    std::vector<std::string> perdus;
    for (const auto& id : confirmes)
        if (!stockes.contains(id)) perdus.push_back(id);
    EXPECT_TRUE(perdus.empty()) << perdus.size() << " confirmed reminders lost of "
                                << confirmes.size();
    EXPECT_TRUE(fermetures().empty()) << resume_fermetures();
}

}  // namespace
}  // namespace qova::test
