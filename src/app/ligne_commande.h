#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qova::app {

// What the user asked for on the command line, once parsed and checked.
struct Demande {
    std::string commande = "run";
    std::vector<std::string> mots;  // `note`'s words
    std::optional<std::string> dans;
    std::string niveau = "normal";
    std::string id;      // `terminer`, `supprimer`
    std::string chemin;  // `export`, `import`
    std::string etat;    // `autostart`
};

// The parser's verdict: a request to run, or a status to exit with at once
// (0 after help was printed, 2 after a usage error was printed on `err`).
struct Verdict {
    std::optional<Demande> demande;
    int status = 0;
};

Verdict analyser_arguments(const std::vector<std::string>& arguments, std::string& out,
                           std::string& err);

}  // namespace qova::app
