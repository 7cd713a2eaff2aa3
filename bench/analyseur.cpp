// Time analyser: one call per iteration over everyday French, English and Spanish sentences,
// in the system's zone as the callers use it. scripts/bench-analyseur.sh runs it beside a
// JavaScript date parser on the same sentences.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/analyseur.h"
#include "phrases.h"

namespace {

using qova::core::Instant;

// Monday 14 December 2026, 09:00 UTC.
const Instant REFERENCE{std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} +
                        std::chrono::hours{9}};

void analyser_une_phrase(benchmark::State& etat) {
    const std::vector<std::string> liste = phrases_de_reference();
    std::size_t i = 0;
    for (auto _ : etat) {
        benchmark::DoNotOptimize(qova::core::analyser(liste[i], REFERENCE));
        i = (i + 1) % liste.size();
    }
    etat.SetItemsProcessed(etat.iterations());
    etat.SetLabel(std::to_string(liste.size()) + " phrases");
}
BENCHMARK(analyser_une_phrase);

}  // namespace

BENCHMARK_MAIN();
