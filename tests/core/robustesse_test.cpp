// The store on real files under real pressure: several writer processes, writers killed at
// random moments, and backups taken while a thread writes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "core/storage.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace qova::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> lignes(const std::string& texte) {
    // A final newline adds no empty entry: "a\nb\n" gives two lines, and an empty text gives none.
    // A last piece without a newline is returned too, so callers that need complete lines must cut
    // it off first.
    std::vector<std::string> out;
    std::istringstream in(texte);
    for (std::string ligne; std::getline(in, ligne);) out.push_back(ligne);
    return out;
}

std::vector<std::string> colonne(const fs::path& chemin, const std::string& sql) {
    // Opens a connection of its own, separate from any Storage, so it sees what is stored in the
    // file. SQLiteCpp opens read-only by default, so a missing file throws instead of being
    // created.
    SQLite::Database db(chemin);
    SQLite::Statement st(db, sql);
    std::vector<std::string> out;
    while (st.executeStep()) out.push_back(st.getColumn(0).getString());
    // Values come back as text whatever their SQL type, which is why versions are compared with
    // "1" and "2".
    return out;
}

// A writer process whose standard output the test reads while it runs.
class Ecrivain {
  public:
    // The parent must close its copy of the write end once the child has started. While any copy
    // stays open the pipe never reports its end, and the draining loop in tuer() would block
    // forever.
    Ecrivain(const fs::path& chemin, const std::string& prefixe, int nombre)
        : sortie_(tube()),
          enfant_({QOVA_ECRIVAIN, chemin.string(), prefixe, std::to_string(nombre)}, {},
                  {{STDOUT_FILENO, ecriture_}}) {
        ::close(ecriture_);
    }
    ~Ecrivain() { ::close(sortie_); }

    // Waits until the writer reports its first write; false when it ended or never wrote.
    bool attendre_une_ecriture() {
        auto fin = std::chrono::steady_clock::now() + 60s;
        // Polling in steps of 100 ms keeps the blocking read from outlasting the deadline. A
        // writer that exits also wakes poll; the read then finds the end of the pipe and the wait
        // stops early.
        while (lu_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < fin) {
            pollfd fd{sortie_, POLLIN, 0};
            if (::poll(&fd, 1, 100) > 0 && !lire()) return false;
        }
        return lu_.find('\n') != std::string::npos;
    }

    // SIGKILL, then every id whose write had returned before it.
    std::vector<std::string> tuer() {
        // The kill comes before the draining: bytes already in the pipe survive the writer's
        // death, and the end of the pipe then stops the loop.
        enfant_.arreter(SIGKILL, 0ms);
        while (lire()) {
        }
        // A line cut by the kill was never confirmed.
        return lignes(lu_.substr(0, lu_.rfind('\n') + 1));
    }

    // The writer's status once it ended by itself (nothing while it runs).
    std::optional<int> status() { return enfant_.attendre(0ms); }

  private:
    // Returns the read end and leaves the write end in ecriture_ as a side effect, for the
    // initialiser of enfant_ to use.
    int tube() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        ecriture_ = fds[1];
        return fds[0];
    }

    // Does one read, which blocks while the pipe is empty and still open. False covers both the
    // end of the pipe and an error. A chunk may stop in the middle of an id, so the bytes are
    // accumulated and split later.
    bool lire() {
        char tampon[4096];
        ssize_t n = ::read(sortie_, tampon, sizeof tampon);
        if (n <= 0) return false;
        lu_.append(tampon, static_cast<size_t>(n));
        return true;
    }

    // Declaration order matters: members are initialised in this order, so ecriture_ gets its -1
    // before tube() overwrites it, and the pipe exists before enfant_ starts the child.
    int ecriture_ = -1;
    int sortie_ = -1;
    test::Enfant enfant_;
    // Everything read so far. tuer() continues from it, so ids received while waiting for the
    // first write are returned too.
    std::string lu_;
};

TEST(Robustesse, PlusieursProcessusEcriventDansLeMemeFichier) {
    test::TempHome home;
    const fs::path chemin = home.data() / "pinlet.sqlite3";
    // Four writers with 200 rows each, under the prefixes p0 to p3, must leave exactly 800
    // distinct ids.
    constexpr int processus = 4, par_processus = 200;
    // All start on a file that does not exist yet: they also race to create and migrate it.
    std::vector<test::Resultat> resultats(processus);
    std::vector<std::thread> fils;
    for (int p = 0; p < processus; ++p) {
        // p is captured by value because the loop changes it while threads run. Each thread fills
        // its own element of a vector already at full size, so no lock is needed.
        fils.emplace_back([&, p] {
            resultats[p] = test::executer({QOVA_ECRIVAIN, chemin.string(), "p" + std::to_string(p),
                                           std::to_string(par_processus)},
                                          {}, {}, std::chrono::seconds(120));
        });
    }
    for (auto& f : fils) f.join();

    std::set<std::string> attendus;
    for (int p = 0; p < processus; ++p) {
        EXPECT_EQ(resultats[p].status, 0) << resultats[p].err;
        EXPECT_EQ(resultats[p].err, "");
        EXPECT_EQ(lignes(resultats[p].out).size(), size_t(par_processus));
        for (int i = 0; i < par_processus; ++i)
            attendus.insert("p" + std::to_string(p) + "-" + std::to_string(i));
    }
    auto presents = colonne(chemin, "SELECT id FROM reminders");
    EXPECT_EQ(std::set<std::string>(presents.begin(), presents.end()), attendus);
    // Each migration must be recorded once, even though the processes competed to apply it.
    EXPECT_EQ(colonne(chemin, "SELECT version FROM schema_migrations ORDER BY version"),
              (std::vector<std::string>{"1", "2"}));
}

TEST(Robustesse, EcrivainTueAuHasard) {
    test::TempHome home;
    const fs::path chemin = home.data() / "pinlet.sqlite3";
    std::mt19937 hasard(std::random_device{}());
    std::set<std::string> confirmes;
    for (int tour = 0; tour < 30; ++tour) {
        // The prefix changes with the round, so ids from different rounds never collide. The large
        // count keeps the writer busy when the kill arrives.
        Ecrivain ecrivain(chemin, "t" + std::to_string(tour), 100000);
        // The first rounds may kill the writer while it creates and migrates the file.
        if (tour >= 5) {
            ASSERT_TRUE(ecrivain.attendre_une_ecriture())
                << "tour " << tour << ": the writer never wrote (status "
                << ecrivain.status().value_or(-1) << ")";
        }
        // A delay of 0 to 60 ms, drawn anew each round, moves the kill to a different point of the
        // writer's work.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<>(0, 60)(hasard)));
        for (auto& id : ecrivain.tuer()) confirmes.insert(id);

        Storage store(chemin);
        // Opening the store has already brought the schema up to date, whatever state the kill
        // left, so nothing remains to apply.
        EXPECT_EQ(store.migrate(), std::vector<int>{}) << "tour " << tour;
        // Ids from all earlier rounds are checked again, so a later kill or recovery that loses an
        // old row is noticed.
        for (const auto& id : confirmes) ASSERT_TRUE(store.get(id).has_value()) << id;
    }
    EXPECT_GT(confirmes.size(), 25u);
    EXPECT_EQ(colonne(chemin, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST(Robustesse, SauvegardePendantQuUnFilEcrit) {
    test::TempHome home;
    Storage store(home.data() / "pinlet.sqlite3");
    std::atomic<int> ecrits{0};
    std::atomic<bool> fin{false};
    std::thread ecrivain([&] {
        for (int i = 0; !fin; ++i) {
            // No id is given, so each record gets a new one and adds a row; this is what lets row
            // counts be compared with ecrits.
            store.upsert(Rappel({.body = "rappel " + std::to_string(i) + std::string(300, '.')}));
            ++ecrits;
        }
    });
    for (int k = 0; k < 5; ++k) {
        while (ecrits < 20 * (k + 1)) std::this_thread::sleep_for(5ms);
        // Read before the backup starts: these writes have already returned, so the copy must
        // contain at least that many rows.
        const int avant = ecrits;
        fs::path copie = home.root() / "sauvegardes" / ("copie-" + std::to_string(k) + ".sqlite3");
        EXPECT_EQ(store.sauvegarder(copie), copie);
        const int apres = ecrits;

        EXPECT_EQ(colonne(copie, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_EQ(colonne(copie, "SELECT version FROM schema_migrations ORDER BY version"),
                  (std::vector<std::string>{"1", "2"}));
        int lignes = std::stoi(colonne(copie, "SELECT count(*) FROM reminders")[0]);
        EXPECT_GE(lignes, avant);
        EXPECT_LE(lignes, apres);
        Storage relue(copie);
        EXPECT_EQ(relue.migrate(), std::vector<int>{});
        EXPECT_EQ(relue.lister().size(), size_t(lignes));
    }
    // The flag must be set before join(), or the writer's loop would never end. The join also
    // ensures the thread has stopped using store before it is destroyed.
    fin = true;
    ecrivain.join();
}

TEST(Robustesse, SauvegardeDUnMagasinEnMemoire) {
    test::TempHome home;
    // An in-memory database has no file to copy, so the backup has to read its content through the
    // store itself.
    Storage store(":memory:");
    store.upsert(Rappel({.body = "en mémoire", .id = "m"}));
    fs::path copie = home.root() / "a" / "b" / "copie.sqlite3";
    store.sauvegarder(copie);
    EXPECT_EQ(Storage(copie).get("m")->body, "en mémoire");
}

}  // namespace
}  // namespace qova::core
