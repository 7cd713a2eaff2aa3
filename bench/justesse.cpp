// Correctness: each sentence of the file given (language, sentence, expected reading) read as
// the application reads it offline (the analyser, no AI configured), at the reference instant,
// in the zone of TZ. Prints the language, the sentence and the local due time read
// ("YYYY-MM-DD HH:MM", or "-" for none), tab-separated; scripts/bench-analyseur.sh compares
// them with the expected readings and with chrono-node's.
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

#include "ai/fournisseur.h"
#include "app/comprendre.h"

namespace {

using qova::core::Instant;

// Monday 14 December 2026, 09:00 UTC.
const Instant REFERENCE{std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} +
                        std::chrono::hours{9}};

std::string lecture(const std::optional<Instant>& due) {
    if (!due) return "-";
    const auto secondes = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(*due).time_since_epoch().count());
    std::tm local{};
    localtime_r(&secondes, &local);
    char texte[32];
    std::strftime(texte, sizeof texte, "%Y-%m-%d %H:%M", &local);
    return texte;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage : bench_justesse PHRASES.tsv\n";
        return 2;
    }
    std::ifstream fichier(argv[1]);
    if (!fichier) {
        std::cerr << "phrases introuvables : " << argv[1] << '\n';
        return 1;
    }
    tzset();
    qova::ai::AucuneIA aucune;
    for (std::string ligne; std::getline(fichier, ligne);) {
        const auto tab1 = ligne.find('\t');
        const auto tab2 = ligne.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const std::string phrase = ligne.substr(tab1 + 1, tab2 - tab1 - 1);
        const auto compris = qova::app::_comprendre(phrase, aucune, REFERENCE);
        std::cout << ligne.substr(0, tab1) << '\t' << phrase << '\t' << lecture(compris.due_at)
                  << '\n';
    }
    return 0;
}
