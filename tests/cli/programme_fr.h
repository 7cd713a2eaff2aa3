#pragma once

// The program run as a French user in Paris would run it, in a private HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_home.h"

namespace qova::test {

class ProgrammeFr : public ::testing::Test {
  protected:
    static std::map<std::string, std::string> env(const TempHome& home) {
        auto e = home.env();
        e["TZ"] = "Europe/Paris";
        e["LANG"] = "fr_FR.UTF-8";
        return e;
    }
    std::map<std::string, std::string> env() const { return env(home); }
    Resultat lancer(const std::vector<std::string>& args, const TempHome& autre) {
        return qova(args, env(autre));
    }
    Resultat lancer(const std::vector<std::string>& args) { return lancer(args, home); }
    std::filesystem::path base() const { return home.data() / "qova-memo" / "pinlet.sqlite3"; }
    std::filesystem::path commandes() const { return home.state() / "qova-memo" / "commandes"; }

    TempHome home;
};

// What the program printed, a line each (the final newline ends the last one).
inline std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> out;
    size_t debut = 0;
    for (size_t fin; (fin = texte.find('\n', debut)) != std::string::npos; debut = fin + 1)
        out.push_back(texte.substr(debut, fin - debut));
    return out;
}

}  // namespace qova::test
