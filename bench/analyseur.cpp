// Time analyser: one call per iteration over everyday French, English and Spanish sentences,
// in the system's zone as the callers use it. scripts/bench-analyseur.sh runs it beside a
// JavaScript date parser on the same sentences.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/analyseur.h"

namespace {

using qova::core::Instant;

std::vector<std::string> phrases() {
    const auto chemin = std::filesystem::path(__FILE__).parent_path() / "analyseur_phrases.tsv";
    std::ifstream fichier(chemin);
    if (!fichier) throw std::runtime_error("phrases introuvables : " + chemin.string());
    std::vector<std::string> lues;
    for (std::string ligne; std::getline(fichier, ligne);) {
        if (const auto tab = ligne.find('\t'); tab != std::string::npos) {
            lues.push_back(ligne.substr(tab + 1));
        }
    }
    return lues;
}

// Monday 14 December 2026, 09:00 UTC.
const Instant REFERENCE{std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} +
                        std::chrono::hours{9}};

void analyser_une_phrase(benchmark::State& etat) {
    const std::vector<std::string> liste = phrases();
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
