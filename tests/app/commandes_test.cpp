/*
 * Checks a command queue held in a plain text file: envoyer_commande appends one word per line,
 * and lire_commandes returns the pending words in order and consumes them. The cases go from
 * ordinary use to blank, binary or misplaced files, then a read that was interrupted. The last one
 * has several processes append while the parent keeps reading.
 */
#include "app/commandes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qova::app {
namespace {

using test::ecrire_fichier;
using test::lire_fichier;
using test::TempHome;
using Mots = std::vector<std::string>;

class CommandesTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(dossier); }
    TempHome home;
    std::filesystem::path dossier = home.state() / "qova-memo";
    std::filesystem::path fichier = dossier / "commandes";
};

TEST_F(CommandesTest, WordsAreTakenOnceInTheOrderWritten) {
    EXPECT_EQ(lire_commandes(dossier), Mots{});  // no file yet
    envoyer_commande(dossier, "afficher");
    envoyer_commande(dossier, "afficher");
    envoyer_commande(dossier, "sync");
    EXPECT_EQ(lire_fichier(fichier), "afficher\nafficher\nsync\n");
    EXPECT_EQ(lire_commandes(dossier), (Mots{"afficher", "afficher", "sync"}));
    EXPECT_EQ(lire_commandes(dossier), Mots{});
    EXPECT_EQ(lire_fichier(fichier), "");

    // Tabs, spaces and carriage returns separate words too, so one line can carry several.
    ecrire_fichier(fichier, "  masquer\tafficher \r\n\n");
    EXPECT_EQ(lire_commandes(dossier), (Mots{"masquer", "afficher"}));
}

TEST_F(CommandesTest, ABlankFileIsNotRewritten) {
    ecrire_fichier(fichier, "\n \n\t\n");
    // Rewriting identical content would still move the modification time, which comparing the text
    // alone could not reveal.
    auto avant = std::filesystem::last_write_time(fichier);
    EXPECT_EQ(lire_commandes(dossier), Mots{});
    EXPECT_EQ(lire_fichier(fichier), "\n \n\t\n");
    EXPECT_EQ(std::filesystem::last_write_time(fichier), avant);
}

TEST_F(CommandesTest, GarbageIsConsumedHarmlessly) {
    std::string dechets;
    // 7919 is odd, so the products modulo 256 run through all 256 byte values, NUL and line breaks
    // included.
    for (int i = 0; i < 200000; ++i) dechets += static_cast<char>((i * 7919) % 256);
    ecrire_fichier(fichier, dechets);
    auto mots = lire_commandes(dossier);
    EXPECT_FALSE(mots.empty());
    for (const auto& mot : mots) EXPECT_EQ(mot.find_first_of(" \n\t"), std::string::npos);
    EXPECT_EQ(lire_commandes(dossier), Mots{});  // consumed once, not replayed every tick
    envoyer_commande(dossier, "afficher");
    EXPECT_EQ(lire_commandes(dossier), Mots{"afficher"});

    std::filesystem::remove(fichier);
    std::filesystem::create_directories(fichier);  // a folder in its place
    EXPECT_EQ(lire_commandes(dossier), Mots{});
    EXPECT_ANY_THROW(envoyer_commande(dossier, "afficher"));
}

TEST_F(CommandesTest, AReadingCutShortIsFinishedByTheNextOne) {
    // Stands for words an earlier reading had set aside but not finished; they come out before the
    // newer ones.
    ecrire_fichier(dossier / "commandes.lecture", "masquer\n");
    envoyer_commande(dossier, "afficher");
    EXPECT_EQ(lire_commandes(dossier), (Mots{"masquer", "afficher"}));
    EXPECT_FALSE(std::filesystem::exists(dossier / "commandes.lecture"));
}

TEST_F(CommandesTest, WordsAppendedByOtherProcessesWhileReadingAreNeverLost) {
    constexpr int ecrivains = 4;
    constexpr int par_ecrivain = 1500;
    std::vector<pid_t> enfants;
    for (int e = 0; e < ecrivains; ++e) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports a failure through its exit status and leaves with _exit, so it never
        // returns into the test runner nor destroys the fixture's temporary folder.
        if (pid == 0) {
            int statut = 0;
            try {
                for (int n = 0; n < par_ecrivain; ++n)
                    envoyer_commande(dossier, "e" + std::to_string(e) + "-" + std::to_string(n));
            } catch (...) {
                statut = 1;
            }
            ::_exit(statut);
        }
        enfants.push_back(pid);
    }
    Mots recus;
    auto lire = [&] {
        auto mots = lire_commandes(dossier);
        recus.insert(recus.end(), mots.begin(), mots.end());
    };
    int restants = ecrivains;
    while (restants > 0) {
        lire();
        for (auto& pid : enfants) {
            int statut = 0;
            // WNOHANG gives 0 while a child still runs, so reading goes on meanwhile. A reaped
            // child's entry becomes 0, and the pid > 0 test matters because waitpid(0) would wait
            // for any child of the process group.
            if (pid > 0 && ::waitpid(pid, &statut, WNOHANG) == pid) {
                EXPECT_EQ(statut, 0);
                pid = 0;
                --restants;
            }
        }
    }
    // Picks up words written between the previous read and the end of the last writer.
    lire();

    // Every word exactly once, and each writer's words in the order it wrote them.
    ASSERT_EQ(recus.size(), static_cast<std::size_t>(ecrivains * par_ecrivain));
    std::map<int, int> suivant;
    for (const auto& mot : recus) {
        // For "e2-17", the writer is 2 and the number 17; a single digit suffices with four
        // writers.
        int e = mot[1] - '0';
        int n = std::stoi(mot.substr(mot.find('-') + 1));
        // Each counter starts at 0, so a lost, repeated or swapped word breaks the sequence at
        // once.
        ASSERT_EQ(n, suivant[e]) << mot;
        ++suivant[e];
    }
}

}  // namespace
}  // namespace qova::app
