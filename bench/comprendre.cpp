// Understanding a sentence: the cost `_comprendre` adds to the analyser when no AI is set, on
// the analyser's 60 reference sentences, and a full AI round trip to a loopback server speaking
// chat-completions, with the server's own time reported beside it.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ai/openai.h"
#include "app/comprendre.h"
#include "core/analyseur.h"
#include "phrases.h"

namespace {

using namespace std::chrono;
using qova::core::Instant;

// Monday 14 December 2026, 09:00 UTC.
const Instant REFERENCE{sys_days{year{2026} / 12 / 14} + hours{9}};

void analyseur_seul(benchmark::State& etat) {
    const auto liste = phrases_de_reference();
    std::size_t i = 0;
    for (auto _ : etat) {
        benchmark::DoNotOptimize(qova::core::analyser(liste[i], REFERENCE));
        i = (i + 1) % liste.size();
    }
    etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(analyseur_seul);

void comprendre_sans_ia(benchmark::State& etat) {
    const auto liste = phrases_de_reference();
    qova::ai::AucuneIA aucune;
    std::size_t i = 0;
    for (auto _ : etat) {
        benchmark::DoNotOptimize(qova::app::_comprendre(liste[i], aucune, REFERENCE));
        i = (i + 1) % liste.size();
    }
    etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(comprendre_sans_ia);

// One sentence the analyser cannot complete, understood through a loopback server per iteration.
void aller_retour_ia(benchmark::State& etat) {
    httplib::Server serveur;
    std::atomic<long long> temps_serveur_ns = 0;
    serveur.Post("/v1/chat/completions", [&](const httplib::Request&, httplib::Response& r) {
        const auto debut = steady_clock::now();
        r.set_content(
            R"({"choices":[{"message":{"role":"assistant","content":"{\"body\": \"Le truc de Paul\", )"
            R"(\"due_at\": \"2026-12-14T20:00:00+01:00\", \"severity\": \"normal\"}"}}]})",
            "application/json");
        temps_serveur_ns += duration_cast<nanoseconds>(steady_clock::now() - debut).count();
    });
    const int port = serveur.bind_to_any_port("127.0.0.1");
    std::thread fil([&] { serveur.listen_after_bind(); });
    while (!serveur.is_running()) std::this_thread::sleep_for(milliseconds(1));

    qova::ai::IACompatibleOpenAI ia("http://127.0.0.1:" + std::to_string(port) + "/v1", "qwen");
    // Untimed: the first exchange also loads and sets up the HTTP library.
    qova::app::_comprendre("rappelle-moi le truc de Paul dans quelques jours", ia, REFERENCE);
    temps_serveur_ns = 0;
    for (auto _ : etat) {
        const auto c =
            qova::app::_comprendre("rappelle-moi le truc de Paul dans quelques jours", ia, REFERENCE);
        if (!c.par_ia) etat.SkipWithError("the server's answer was not used");
    }
    serveur.stop();
    fil.join();
    etat.counters["serveur_ms"] = benchmark::Counter(static_cast<double>(temps_serveur_ns) / 1e6 /
                                                     static_cast<double>(etat.iterations()));
    etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(aller_retour_ia)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
