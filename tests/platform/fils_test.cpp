// The program's threads: named, joined, waited for within a bound at the stop.
#include "platform/processes/fils.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "platform/system/journal.h"

namespace qova::platform {
namespace {

using namespace std::chrono_literals;

class FilsTest : public ::testing::Test {
  protected:
    void SetUp() override { definir_sorties({lignes_}); }
    void TearDown() override { definir_sorties({}); }

    std::string journal() const {
        std::string tout;
        for (const auto& l : lignes_->last_formatted()) tout += l;
        return tout;
    }
    // The threads of this process that carry `nom`.
    static int fils_nommes(const std::string& nom) {
        int n = 0;
        for (const auto& tache : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string comm;
            std::getline(std::ifstream(tache.path() / "comm"), comm);
            n += comm == nom;
        }
        return n;
    }

    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> lignes_ =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(50);
    ListeFils liste_;
};

// A thread that returns, one that throws and one that sleeps until the stop are all joined by
// the stop, whether their handles were kept or dropped; the exception is logged with the
// thread's name and ends only its thread.
TEST_F(FilsTest, EveryThreadThatEndsIsJoinedAndAnEscapingExceptionIsLogged) {
    Fil court = liste_.lancer("court", [] {});
    EXPECT_TRUE(court.attendre(20s));
    EXPECT_TRUE(court.fini());

    Fil fautif = liste_.lancer("fautif", [] { throw std::runtime_error("panne du fil"); });
    EXPECT_TRUE(fautif.attendre(20s));
    const std::string lu = journal();
    EXPECT_NE(lu.find("exception non gérée dans le thread fautif"), std::string::npos) << lu;
    EXPECT_NE(lu.find("std::runtime_error: panne du fil"), std::string::npos) << lu;

    std::promise<void> pret;
    liste_.lancer("veilleur", [&] {
        pret.set_value();
        liste_.attendre_arret(60s);
    });  // handle dropped: the list still owns the thread
    pret.get_future().wait();
    EXPECT_EQ(fils_nommes("veilleur"), 1);
    EXPECT_FALSE(liste_.arret_demande());

    EXPECT_EQ(liste_.arreter(20s), std::vector<std::string>{}) << journal();
    EXPECT_TRUE(liste_.arret_demande());
    EXPECT_EQ(liste_.suivis(), 0u);
    EXPECT_EQ(fils_nommes("veilleur"), 0) << "the thread outlived the stop";
    EXPECT_EQ(journal().find("n'a pas fini à temps"), std::string::npos) << journal();
}

// A thread that ignores the stop: waiting for it gives up after the bound, the stop returns
// naming it and logs it, and the list keeps it until it ends.
TEST_F(FilsTest, AThreadStuckPastTheBoundIsReportedByNameAndTheStopStillReturns) {
    std::promise<void> liberer;
    Fil bloque = liste_.lancer("bloque", [fin = liberer.get_future().share()] { fin.wait(); });
    liste_.lancer("court", [] {});

    EXPECT_FALSE(bloque.attendre(50ms));
    EXPECT_EQ(liste_.arreter(200ms), std::vector<std::string>{"bloque"});
    const std::string lu = journal();
    EXPECT_NE(lu.find("arrêt : le thread bloque n'a pas fini à temps"), std::string::npos) << lu;
    EXPECT_EQ(lu.find("le thread court"), std::string::npos) << lu;
    EXPECT_EQ(liste_.suivis(), 1u) << "the ended thread was not joined, or the stuck one dropped";
    EXPECT_FALSE(bloque.fini());

    liberer.set_value();
    EXPECT_TRUE(bloque.attendre(20s));
    EXPECT_EQ(liste_.suivis(), 0u);
}

}  // namespace
}  // namespace qova::platform
