/*
 * Checks the single-instance lock on a real state directory, with live, ended and renamed child
 * processes behind the pid file. A second lock built on the fixture's directory shares its pid
 * file, which lets one test process play two competing instances. prendre() and liberer() are
 * checked through the file they leave, instance_active() mostly through pid files written by hand,
 * and _est_qova_voro() directly on process numbers.
 */
#include "app/verrou_instance.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/attente.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace qova::app {
namespace {

using namespace std::chrono_literals;
using test::attendre_que;
using test::ecrire_fichier;
using test::Enfant;
using test::lire_fichier;
using test::TempHome;

std::string ligne_de_commande(pid_t pid) {
    // Linux separates the arguments in this file with NUL bytes, so a text to find must lie within
    // one argument. It reads as empty for a zombie.
    return lire_fichier("/proc/" + std::to_string(pid) + "/cmdline");
}

class VerrouInstanceTest : public ::testing::Test {
  protected:
    // Writes the content as given, with no newline added, so each test controls the exact bytes
    // the lock will parse.
    void ecrire_pid(const std::string& contenu) {
        ecrire_fichier(home.state() / "pinlet.pid", contenu);
    }
    // Must stay declared before verrou: members are initialised in order, and verrou is built from
    // home.state().
    TempHome home;
    VerrouInstance verrou{home.state()};
};

TEST_F(VerrouInstanceTest, TakingAndReleasingTheLock) {
    std::filesystem::create_directories(home.state());
    EXPECT_EQ(verrou.instance_active(), std::nullopt);
    verrou.prendre();
    EXPECT_EQ(lire_fichier(verrou.fichier()), std::to_string(::getpid()));
    // This process's own number counts as a running instance.
    VerrouInstance autre(home.state());
    EXPECT_EQ(autre.instance_active(), ::getpid());
    verrou.liberer();
    EXPECT_FALSE(std::filesystem::exists(verrou.fichier()));
    verrou.liberer();  // twice is harmless
}

// The lock, not the file's content, decides: a second taker loses until the first lets go.
TEST_F(VerrouInstanceTest, OnlyOneTakerHoldsTheLock) {
    std::filesystem::create_directories(home.state());
    VerrouInstance autre(home.state());
    ASSERT_TRUE(verrou.prendre());
    // Both objects live in one process, so the lock must conflict between them; a classic fcntl
    // record lock would not, since it belongs to the process.
    EXPECT_FALSE(autre.prendre());
    EXPECT_EQ(lire_fichier(verrou.fichier()), std::to_string(::getpid()));
    verrou.liberer();
    EXPECT_TRUE(autre.prendre());
    autre.liberer();
}

TEST_F(VerrouInstanceTest, ReleasingLeavesAnotherInstancesFileAlone) {
    for (std::string contenu : {"1", "abc"}) {
        ecrire_pid(contenu);
        verrou.liberer();
        EXPECT_EQ(lire_fichier(verrou.fichier()), contenu);
    }
}

TEST_F(VerrouInstanceTest, StaleOrJunkPidFilesCountAsNoInstance) {
    Enfant mort({"true"});
    const pid_t pid_mort = mort.pid();
    ASSERT_EQ(mort.attendre(20s), 0);  // reaped: the number is free
    Enfant sommeil({"sleep", "30"});

    // Trimmed content must be one whole positive number: "12abc" is not read as 12, and 23 digits
    // exceed 64 bits without wrapping to some real pid.
    const std::vector<std::string> cas = {
        "abc",
        "",
        "  \n",
        "12abc",
        "-1",
        "0",
        "-0",
        "99999999999999999999999",
        std::to_string(pid_mort),
        std::to_string(sommeil.pid()),  // alive, but another program
        "\xff\xfe\x00\x01",
    };
    for (const auto& contenu : cas) {
        ecrire_pid(contenu);
        EXPECT_EQ(verrou.instance_active(), std::nullopt) << "pid file: " << contenu;
    }
    ecrire_pid(" " + std::to_string(::getpid()) + "\n");  // trimmed
    EXPECT_EQ(verrou.instance_active(), ::getpid());
}

TEST_F(VerrouInstanceTest, ACommandLineNamingTheApplicationInAnyCaseIsAnInstance) {
    // exec -a replaces argv[0] and exec keeps the pid, so the child's number now belongs to a
    // sleep carrying the chosen name.
    Enfant nomme({"bash", "-c", "exec -a /opt/QOVA-Memo/bin/lanceur sleep 30"});
    Enfant ancien({"bash", "-c", "exec -a \"sommeil --PinLet\" sleep 30"});
    Enfant etranger({"sleep", "31"});
    // Bash needs a moment to exec into sleep with its new name.
    auto nomme_ainsi = [](const Enfant& e, const std::string& attendu) {
        return attendre_que(
            [&] { return ligne_de_commande(e.pid()).find(attendu) != std::string::npos; });
    };
    ASSERT_TRUE(nomme_ainsi(nomme, "QOVA-Memo")) << ligne_de_commande(nomme.pid());
    ASSERT_TRUE(nomme_ainsi(ancien, "PinLet")) << ligne_de_commande(ancien.pid());
    // The names are in mixed case and surrounded by other text, so the match must ignore case and
    // accept part of an argument.
    EXPECT_TRUE(verrou._est_qova_voro(nomme.pid()));
    EXPECT_TRUE(verrou._est_qova_voro(ancien.pid()));
    EXPECT_FALSE(verrou._est_qova_voro(etranger.pid()));
    EXPECT_TRUE(verrou._est_qova_voro(::getpid()));
    // A process whose command line cannot be read: give way.
    EXPECT_TRUE(verrou._est_qova_voro(999999999));

    ecrire_pid(std::to_string(nomme.pid()));
    EXPECT_EQ(verrou.instance_active(), nomme.pid());
    // A zombie has an empty command line: not an instance.
    Enfant zombie({"true"});
    // The child must not be waited for here: reaping it would remove its /proc entry, and an
    // unreadable command line counts as an instance.
    ASSERT_TRUE(attendre_que([&] { return ligne_de_commande(zombie.pid()).empty(); }))
        << "the child never ended: " << ligne_de_commande(zombie.pid());
    EXPECT_FALSE(verrou._est_qova_voro(zombie.pid()));
}

}  // namespace
}  // namespace qova::app
