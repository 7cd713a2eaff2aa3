// The manual page and the bash completion shipped with the program follow its command line:
// every command and option the program's own help lists is documented and completed, and the
// completion offers the values the program accepts, as bash-completion runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "cli/programme_fr.h"
#include "core/texte.h"
#include "support/chemins.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> out;
    std::stringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);) out.push_back(ligne);
    return out;
}

// The commands the program's help lists, in its order.
std::vector<std::string> commandes_de_l_aide() {
    const auto aide = qova({"--help"});
    std::vector<std::string> out;
    bool dedans = false;
    for (const auto& ligne : lignes(aide.out)) {
        if (ligne.starts_with("Subcommands:"))
            dedans = true;
        else if (dedans && ligne.starts_with("  "))
            out.push_back(ligne.substr(2, ligne.find(' ', 2) - 2));
        else if (dedans)
            break;
    }
    return out;
}

// The long options and the accepted values a command's help lists.
struct Options {
    std::vector<std::string> options, valeurs;
};
Options options_de(const std::string& commande) {
    Options out;
    const std::regex option(R"(^\s+(?:-h,)?(--[a-z]+))"), choix(R"(\{([a-z,]+)\})");
    for (const auto& ligne : lignes(qova({commande, "--help"}).out)) {
        std::smatch m;
        if (std::regex_search(ligne, m, option) && m[1] != "--help") out.options.push_back(m[1]);
        if (std::regex_search(ligne, m, choix)) {
            std::stringstream valeurs(m[1].str());
            for (std::string v; std::getline(valeurs, v, ',');) out.valeurs.push_back(v);
        }
    }
    return out;
}

std::string page_manuel() {
    std::string texte = lire_fichier(fs::path(dossier_source()) / "packaging" / "qova-memo.1");
    // troff writes a hyphen of an option as "\-"; quotes group words of one font.
    texte = std::regex_replace(texte, std::regex(R"(\\-)"), "-");
    texte.erase(std::remove(texte.begin(), texte.end(), '"'), texte.end());
    return texte;
}

// The first word of each item of the COMMANDS section (options of a command are indented
// inside it and skipped).
std::set<std::string> commandes_du_manuel() {
    std::set<std::string> out;
    bool dedans = false, item = false;
    int retrait = 0;
    for (const auto& ligne : lignes(page_manuel())) {
        if (ligne.starts_with(".SH")) dedans = ligne == ".SH COMMANDS";
        if (!dedans) continue;
        if (ligne == ".RS") ++retrait;
        if (ligne == ".RE") --retrait;
        if (item && retrait == 0) {
            std::smatch m;
            if (std::regex_search(ligne, m, std::regex(R"(^\.B[IR]? ([a-z]+))"))) out.insert(m[1]);
        }
        item = ligne == ".TP";
    }
    return out;
}

// Every command of the help says what it does, and the example names the program as it is run.
TEST(Documentation, TheHelpDescribesEveryCommandAndItsExampleUsesTheProgramsName) {
    const std::string aide = qova({"--help"}).out;
    const auto commandes = commandes_de_l_aide();
    ASSERT_GE(commandes.size(), 2u);
    for (const auto& commande : commandes) {
        std::string description;
        for (const auto& ligne : lignes(aide))
            if (ligne.starts_with("  " + commande) &&
                (ligne.size() == 2 + commande.size() || ligne[2 + commande.size()] == ' '))
                description = core::sans_blancs(ligne.substr(2 + commande.size()));
        EXPECT_FALSE(description.empty()) << commande << " has no description";
    }
    EXPECT_NE(aide.find("qova-memo note \""), std::string::npos) << aide;
    EXPECT_EQ(aide.find("pinlet"), std::string::npos) << aide;
}

TEST(Documentation, TheManualDescribesEveryCommandOptionAndValue) {
    const auto commandes = commandes_de_l_aide();
    ASSERT_GE(commandes.size(), 2u);
    EXPECT_EQ(commandes_du_manuel(), std::set<std::string>(commandes.begin(), commandes.end()));
    const std::string page = page_manuel();
    for (const auto& commande : commandes) {
        const auto o = options_de(commande);
        for (const auto& option : o.options)
            EXPECT_NE(page.find(option), std::string::npos) << commande << " " << option;
        // The accepted values, listed as the synopsis lists them: "a | b | c".
        std::string choix;
        for (const auto& valeur : o.valeurs) choix += (choix.empty() ? "" : " | ") + valeur;
        if (!choix.empty())
            EXPECT_NE(page.find(choix), std::string::npos) << commande << ": " << choix;
    }
    for (const char* section : {".SH EXIT STATUS", ".SH FILES", ".SH ENVIRONMENT"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
}

// What bash-completion offers for the line `ligne`, split by bash into `mots`.
class Completion : public ProgrammeFr {
  protected:
    std::vector<std::string> proposer(const std::string& ligne, std::vector<std::string> mots) {
        mots.insert(mots.begin(), binaire_qova());
        std::vector<std::string> argv{"bash", "-c", SCRIPT, "bash",
                                      std::string(binaire_qova()) + " " + ligne};
        argv.insert(argv.end(), mots.begin(), mots.end());
        auto e = env();
        e["QOVA_COMPLETION"] =
            (fs::path(dossier_source()) / "packaging" / "qova-memo.bash-completion").string();
        const auto r = executer(argv, e);
        EXPECT_EQ(r.status, 0) << r.err;
        auto propositions = lignes(r.out);
        std::sort(propositions.begin(), propositions.end());
        return propositions;
    }

    static constexpr const char* SCRIPT = R"(
        source /usr/share/bash-completion/bash_completion
        source "$QOVA_COMPLETION"
        COMP_LINE=$1 COMP_POINT=${#1}
        shift
        COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
        _qova_memo
        ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}")";
};

std::vector<std::string> trie(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(Completion, OffersCommandsOptionsValuesAndIds) {
    ecrire_fichier(home.root() / "miroir.json", R"({"format": 1, "rappels": [
        {"body": "miroir", "id": "qova_core:7f3a", "source": "qova_core", "remote_id": "7f3a",
         "status": "active", "due_at": "2026-12-14T09:00:00Z", "created_at": "2026-12-01T08:00:00Z"},
        {"body": "local", "id": "loc_00000000000000000001", "status": "scheduled",
         "due_at": "2026-12-14T09:00:00Z", "created_at": "2026-12-01T08:00:00Z"}]})");
    ASSERT_EQ(lancer({"import", (home.root() / "miroir.json").string()}).status, 0);
    const std::string exportable = (home.root() / "export-ici.json").string();
    ecrire_fichier(exportable, "{}");

    auto commandes = commandes_de_l_aide();
    commandes.insert(commandes.end(), {"-h", "--help"});
    auto options_note = options_de("note").options;
    options_note.insert(options_note.end(), {"-h", "--help"});
    struct Cas {
        std::string ligne;
        std::vector<std::string> mots, attendu;
    };
    const Cas cas[] = {
        {"", {""}, commandes},
        {"no", {"no"}, {"note"}},
        {"note --", {"note", "--"}, {"--dans", "--niveau", "--help"}},
        {"note -", {"note", "-"}, options_note},
        {"note --niveau ", {"note", "--niveau", ""}, options_de("note").valeurs},
        {"note --dans 2m appeler --niveau u",
         {"note", "--dans", "2m", "appeler", "--niveau", "u"},
         {"urgent"}},
        {"note --dans ", {"note", "--dans", ""}, {}},
        {"autostart ", {"autostart", ""}, options_de("autostart").valeurs},
        {"autostart on ", {"autostart", "on", ""}, {}},
        {"terminer ", {"terminer", ""}, {"loc_00000000000000000001", "qova_core:7f3a"}},
        {"supprimer lo", {"supprimer", "lo"}, {"loc_00000000000000000001"}},
        // bash splits the word at the colon; what is left to type follows it.
        {"terminer qova_core:", {"terminer", "qova_core", ":"}, {"7f3a"}},
        {"terminer loc_00000000000000000001 ", {"terminer", "loc_00000000000000000001", ""}, {}},
        {"export " + exportable.substr(0, exportable.size() - 7),
         {"export", exportable.substr(0, exportable.size() - 7)},
         {exportable}},
        {"liste -", {"liste", "-"}, {"-h", "--help"}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(proposer(c.ligne, c.mots), trie(c.attendu)) << "qova-memo " << c.ligne;
}

}  // namespace
}  // namespace qova::test
