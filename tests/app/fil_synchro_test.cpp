// The sync thread against a loopback stand-in of the companion service.
#include "app/fil_synchro.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/storage.h"
#include "support/attente.h"
#include "support/service_core.h"
#include "support/temp_home.h"
#include "sync/qova_core.h"

namespace qova::app {
namespace {

using namespace std::chrono_literals;

// The threads of this process named "synchro".
int fils_synchro() {
    int n = 0;
    for (const auto& tache : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(tache.path() / "comm");
        std::string nom;
        std::getline(comm, nom);
        n += nom == "synchro";
    }
    return n;
}

class FilSynchroTest : public ::testing::Test {
  protected:
    // Asks for a pass and waits until it has ended.
    void passe() {
        ASSERT_TRUE(fil.demander(backends));
        ASSERT_TRUE(test::attendre_que([&] { return !fil.en_cours(); }));
    }
    // The refresh is asked for just after the flag is cleared.
    bool changements_vus(int n) {
        return test::attendre_que([&] { return changements >= n; }) && changements == n;
    }

    test::TempHome home;
    std::shared_ptr<core::Storage> store =
        std::make_shared<core::Storage>(home.data() / "pinlet.sqlite3");
    test::ServiceCore service;
    Synchros backends{std::make_shared<sync::SynchroQovaCore>(service.url())};
    std::atomic<int> changements = 0;
    FilSynchro fil{store, [this] { ++changements; }};
};

// Every pass runs on the one thread, over the one connection its backend keeps, and asks for a
// refresh only when it changed the store.
TEST_F(FilSynchroTest, PassesShareOneThreadAndOneConnectionAndRefreshOnlyOnChange) {
    service.poser({{"id", "a"}, {"body", "première"}, {"version", 1}});
    passe();
    EXPECT_TRUE(changements_vus(1));
    EXPECT_TRUE(store->par_remote("qova_core", "a"));
    passe();
    passe();
    EXPECT_EQ(changements, 1) << "a pass that learnt nothing asked for a refresh";
    service.poser({{"id", "a"}, {"body", "modifiée"}, {"version", 2}});
    passe();
    EXPECT_TRUE(changements_vus(2)) << changements;
    EXPECT_EQ(store->par_remote("qova_core", "a")->body, "modifiée");

    EXPECT_EQ(service.requetes().size(), 4u);
    EXPECT_EQ(service.connexions(), 1u);
    EXPECT_EQ(fils_synchro(), 1);
}

// Passes never overlap and are not queued; stopping interrupts the exchange under way and ends
// the thread well within the wait, and no pass runs after that.
TEST_F(FilSynchroTest, OnePassAtATimeAndStoppingEndsTheThread) {
    service.retarder_liste(60s);
    ASSERT_TRUE(fil.demander(backends));
    ASSERT_TRUE(test::attendre_que([&] { return service.retenues() == 1; }));
    EXPECT_FALSE(fil.demander(backends));
    EXPECT_TRUE(fil.en_cours());

    EXPECT_TRUE(fil.arreter(5s)) << "the running pass held up the stop";
    EXPECT_EQ(fils_synchro(), 0);
    EXPECT_FALSE(fil.demander(backends));
    EXPECT_EQ(service.retenues(), 1);
    EXPECT_EQ(changements, 0);
}

// An answer that breaks a pass in an unexpected way ends that pass only: the flag is cleared and
// the next pass runs on the same thread.
TEST_F(FilSynchroTest, AnUnexpectedErrorEndsOnlyThatPass) {
    service.forcer_liste(200, R"({"alerts": [1]})");
    passe();
    EXPECT_EQ(changements, 0);
    service.liste_normale();
    service.poser({{"id", "b"}, {"body", "revenue"}});
    passe();
    EXPECT_TRUE(store->par_remote("qova_core", "b"));
    EXPECT_TRUE(changements_vus(1)) << changements;
    EXPECT_EQ(fils_synchro(), 1);
}

}  // namespace
}  // namespace qova::app
