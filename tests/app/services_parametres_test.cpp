// The settings' AI connection test, run by the controller on a background thread.
#include "app/services_parametres.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/reglages.h"
#include "platform/processes/fils.h"
#include "support/attente.h"

namespace qova::app {
namespace {

using namespace std::chrono_literals;

// Starts a connection test against a server that never answers, asks the program's stop once
// the server has the request, and exits 0 when the test then ended, failed, within 5 s.
[[noreturn]] void tester_puis_arreter() {
    std::atomic<bool> recu = false, fin = false;
    httplib::Server serveur;
    serveur.Get("/v1/models", [&](const httplib::Request&, httplib::Response& r) {
        recu = true;
        while (!fin) std::this_thread::sleep_for(20ms);
        r.set_content(R"({"data": []})", "application/json");
    });
    const int port = serveur.bind_to_any_port("127.0.0.1");
    std::thread ecoute([&] { serveur.listen_after_bind(); });

    SuiviFils travaux;
    std::promise<ui::ResultatConnexion> resultat;
    const auto section = core::Reglages::IA::lire(
        nlohmann::ordered_json{{"provider", "custom"},
                               {"model", "m1"},
                               {"base_url", "http://127.0.0.1:" + std::to_string(port) + "/v1"}});
    services_ia(travaux).tester(
        section, [](const std::string&) { return std::nullopt; },
        [&](ui::ResultatConnexion r) { resultat.set_value(std::move(r)); });
    test::attendre_que([&] { return recu.load(); });
    platform::fils().demander_arret();
    // The test's own time-out is 12 s.
    const bool fini = travaux.attendre(5s);
    auto rendu = resultat.get_future();
    const bool echoue = rendu.wait_for(0s) == std::future_status::ready && !rendu.get().ok;
    std::exit(recu && fini && echoue ? 0 : 1);
}

// A test waiting on a server that never answers ends at the program's stop, well before its own
// time-out, so that it cannot hold up quitting. In a process of its own: the stop is for good.
TEST(TestConnexionIA, TheProgramsStopEndsATestWaitingOnAServerThatNeverAnswers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(tester_puis_arreter(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qova::app
