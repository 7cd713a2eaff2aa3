#pragma once

// The everyday French, English and Spanish sentences the analyser benchmarks share.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<std::string> phrases_de_reference() {
    // The folder is given by the build: __FILE__ may be relative to the build tree.
    const auto chemin = std::filesystem::path(QOVA_BENCH_DIR) / "analyseur_phrases.tsv";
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
