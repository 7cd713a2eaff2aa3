// Reads share one kept connection: they must still see every commit made before them, by this
// store, another store object or another process, and stay safe from several threads at once.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "core/storage.h"
#include "support/temp_home.h"
#include "support/usages.h"

namespace qova::core {
namespace {

namespace fs = std::filesystem;

class LecturePartagee : public ::testing::Test {
  protected:
    test::TempHome home;
    fs::path chemin = home.data() / "pinlet.sqlite3";
};

// Also for a command's store, whose one connection serves all its reads.
class LectureParUsage : public LecturePartagee, public ::testing::WithParamInterface<Usage> {};

TEST_P(LectureParUsage, EachReadSeesTheCommitsMadeBeforeIt) {
    Storage lecteur(chemin, GetParam());
    Storage autre(chemin);
    SQLite::Database brut(chemin.string(), SQLite::OPEN_READWRITE);
    ASSERT_TRUE(lecteur.lister().empty());
    for (int i = 0; i < 30; ++i) {
        const std::string id = "r" + std::to_string(i);
        if (i % 2 == 0)
            autre.upsert(Rappel({.body = "x", .id = id}));
        else
            lecteur.upsert(Rappel({.body = "x", .id = id}));
        EXPECT_EQ(lecteur.lister().size(), static_cast<std::size_t>(i + 1));
        EXPECT_TRUE(lecteur.get(id).has_value()) << id;
    }
    // A change made outside the program (another process's connection) is seen as well.
    brut.exec("UPDATE reminders SET body = 'changé' WHERE id = 'r3'");
    EXPECT_EQ(lecteur.get("r3")->body, "changé");
    brut.exec("DELETE FROM reminders");
    EXPECT_TRUE(lecteur.lister().empty());
}

INSTANTIATE_TEST_SUITE_P(Usages, LectureParUsage, test::USAGES, test::nom_usage);

TEST_F(LecturePartagee, ThreadsReadWhileAnotherWrites) {
    Storage store(chemin);
    std::atomic<bool> fini = false;
    std::atomic<int> erreurs = 0;
    std::vector<std::thread> lecteurs;
    for (int t = 0; t < 4; ++t)
        lecteurs.emplace_back([&] {
            std::size_t vu = 0;
            while (!fini) {
                try {
                    const std::size_t n = store.lister().size();
                    if (n < vu) ++erreurs;  // a later read never sees fewer rows
                    vu = n;
                } catch (const std::exception&) {
                    ++erreurs;
                }
            }
        });
    for (int i = 0; i < 200; ++i) store.upsert(Rappel({.body = "x", .id = std::to_string(i)}));
    fini = true;
    for (auto& t : lecteurs) t.join();
    EXPECT_EQ(erreurs, 0);
    EXPECT_EQ(store.lister().size(), 200u);
}

}  // namespace
}  // namespace qova::core
