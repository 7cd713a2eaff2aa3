// Files the program replaces whole (an export, a backup) reach the disk in the order a power cut
// needs: the new file's content synced, then the rename, then its folder synced before the
// command reports success. Seen from the system calls of the real program, through strace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli/programme_fr.h"
#include "support/chemins.h"
#include "support/process.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;

using Durabilite = ProgrammeFr;

// The position in `appels` of the first call matching `motif` from `depuis`; absent: size.
std::size_t premier(const std::vector<std::string>& appels, const std::string& motif,
                    std::size_t depuis = 0) {
    const std::regex re(motif);
    for (std::size_t i = depuis; i < appels.size(); ++i)
        if (std::regex_search(appels[i], re)) return i;
    return appels.size();
}

std::string litteral(const fs::path& chemin) {
    return std::regex_replace(chemin.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The leak check of a sanitized build cannot run under a tracer: it would fail the command.
std::map<std::string, std::string> sans_verification_des_fuites(
    std::map<std::string, std::string> e) {
    const char* options = std::getenv("ASAN_OPTIONS");
    e["ASAN_OPTIONS"] = std::string(options ? options : "") + ":detect_leaks=0";
    return e;
}

TEST_F(Durabilite, LeFichierPuisLeRenommagePuisLeDossierSontSurLeDisqueAvantLeSucces) {
    ASSERT_EQ(lancer({"note", "acheter du pain"}).status, 0);
    const fs::path copies = home.root() / "copies";
    fs::create_directories(copies);
    const struct {
        std::vector<std::string> args;
        fs::path dossier;  // where the file is written
    } cas[] = {
        {{"export", (copies / "export.json").string()}, copies},
        {{"sauvegarde"}, home.data() / "qova-memo" / "backups"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.args.front());
        const fs::path trace = home.root() / (c.args.front() + ".strace");
        std::vector<std::string> argv{"strace",
                                      "-f",
                                      "-y",
                                      "-e",
                                      "trace=fsync,fdatasync,rename,renameat,renameat2",
                                      "-o",
                                      trace.string(),
                                      binaire_qova()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = executer(argv, sans_verification_des_fuites(env()));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> appels = lignes(lire_fichier(trace));
        const std::string dossier = litteral(c.dossier);
        const std::size_t renommage =
            premier(appels, "rename.*\\.tmp\", \"" + dossier + "/[^\"]+\"\\) += 0");
        ASSERT_LT(renommage, appels.size()) << lire_fichier(trace);
        EXPECT_LT(premier(appels, R"(f(data)?sync\(\d+<)" + dossier + R"(/[^>]*\.tmp>\) += 0)"),
                  renommage)
            << "the new content is synced before it takes the name\n"
            << lire_fichier(trace);
        EXPECT_LT(premier(appels, R"(f(data)?sync\(\d+<)" + dossier + R"(>\) += 0)", renommage),
                  appels.size())
            << "the folder is synced once the name is changed\n"
            << lire_fichier(trace);
    }
}

}  // namespace
}  // namespace qova::test
