// The sync thread against a loopback stand-in of the companion service.
#include "app/fil_synchro.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "core/moteur.h"
#include "core/storage.h"
#include "platform/system/journal.h"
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
    std::shared_ptr<core::MoteurRappels> moteur = std::make_shared<core::MoteurRappels>(*store);
    test::ServiceCore service;
    Synchros backends{std::make_shared<sync::SynchroQovaCore>(service.url())};
    std::atomic<int> changements = 0;
    FilSynchro fil{store, moteur, [this] { ++changements; }};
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

// A service that fails is asked less and less often by the timer's passes: each wait twice the
// one before up to the ceiling, the outage logged once when it begins and once when it ends, a
// pass the user asks for still sent, and the first success ending the back-off.
TEST(FilSynchroRepli, AFailingServiceIsAskedLessOftenAndItsOutageLoggedOnce) {
    auto lignes = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(200);
    platform::definir_sorties({lignes});
    test::TempHome home;
    auto store = std::make_shared<core::Storage>(home.data() / "pinlet.sqlite3");
    auto moteur = std::make_shared<core::MoteurRappels>(*store);
    test::ServiceCore service;
    const Synchros backends{std::make_shared<sync::SynchroQovaCore>(service.url())};
    const FilSynchro::Repli repli{.premier = 150ms, .plafond = 600ms};
    FilSynchro fil{store, moteur, [] {}, repli};
    auto fini = [&] { return test::attendre_que([&] { return !fil.en_cours(); }); };

    service.forcer_liste(503, "");
    // The timer asks every 10 ms for 2.5 s; the passes that start are timed.
    std::vector<std::chrono::steady_clock::time_point> debuts;
    const auto fin = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < fin) {
        if (fil.demander(backends, true)) {
            debuts.push_back(std::chrono::steady_clock::now());
            ASSERT_TRUE(fini());
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(debuts.size(), 3u);
    EXPECT_LE(debuts.size(), 6u) << "without a back-off the timer would have made ~250 passes";
    auto attendue = repli.premier;
    for (std::size_t i = 1; i < debuts.size(); ++i) {
        EXPECT_GE(debuts[i] - debuts[i - 1], attendue) << "pass " << i;
        attendue = std::min(repli.plafond, 2 * attendue);
    }
    // The user's own request is not held back.
    ASSERT_TRUE(fil.demander(backends));
    ASSERT_TRUE(fini());
    EXPECT_FALSE(fil.demander(backends, true));

    service.liste_normale();
    ASSERT_TRUE(test::attendre_que([&] { return fil.demander(backends, true); }, 2s));
    ASSERT_TRUE(fini());
    // Answered again: the next timer pass is not held back.
    EXPECT_TRUE(fil.demander(backends, true));
    ASSERT_TRUE(fini());

    std::string journal;
    for (const auto& l : lignes->last_formatted()) journal += l;
    platform::definir_sorties({});
    auto compte = [&](const std::string& texte) {
        std::size_t n = 0;
        for (auto p = journal.find(texte); p != std::string::npos; p = journal.find(texte, p + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(compte("Core HTTP 503"), 1u) << journal;
    EXPECT_EQ(compte("de nouveau joignable"), 1u) << journal;
}

}  // namespace
}  // namespace qova::app
