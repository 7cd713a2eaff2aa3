#include "app/verrou_instance.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

#include "support/temp_home.h"

extern char** environ;

namespace qova::app {
namespace {

using test::ecrire_fichier;
using test::lire_fichier;
using test::TempHome;

// A real child process that lives until the end of the test.
class Enfant {
  public:
    explicit Enfant(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = 0;
    }
    ~Enfant() { arreter(); }
    void arreter() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    long pid() const { return pid_; }

  private:
    pid_t pid_ = 0;
};

class VerrouInstanceTest : public ::testing::Test {
  protected:
    void ecrire_pid(const std::string& contenu) {
        ecrire_fichier(home.state() / "pinlet.pid", contenu);
    }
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
    long pid_mort = mort.pid();
    ::waitpid(static_cast<pid_t>(pid_mort), nullptr, 0);  // reaped: the number is free
    Enfant sommeil({"sleep", "30"});
    ASSERT_GT(sommeil.pid(), 0);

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
    Enfant nomme({"bash", "-c", "exec -a /opt/QOVA-Memo/bin/lanceur sleep 30"});
    Enfant ancien({"bash", "-c", "exec -a \"sommeil --PinLet\" sleep 30"});
    Enfant etranger({"sleep", "31"});
    // Give bash the time to exec into sleep with its new name.
    auto attendre_exec = [](long pid, const std::string& attendu) {
        for (int i = 0; i < 300; ++i) {
            auto ligne = lire_fichier("/proc/" + std::to_string(pid) + "/cmdline");
            if (ligne.find(attendu) != std::string::npos) return true;
            ::usleep(10000);
        }
        return false;
    };
    ASSERT_TRUE(attendre_exec(nomme.pid(), "QOVA-Memo"));
    ASSERT_TRUE(attendre_exec(ancien.pid(), "PinLet"));
    EXPECT_TRUE(verrou._est_qova_voro(nomme.pid()));
    EXPECT_TRUE(verrou._est_qova_voro(ancien.pid()));
    EXPECT_FALSE(verrou._est_qova_voro(etranger.pid()));
    EXPECT_TRUE(verrou._est_qova_voro(::getpid()));
    // A process whose command line cannot be read: give way.
    EXPECT_TRUE(verrou._est_qova_voro(999999999));

    ecrire_pid(std::to_string(nomme.pid()));
    EXPECT_EQ(verrou.instance_active(), nomme.pid());
    // A zombie has an empty command line: not an instance.
    etranger.arreter();
    Enfant zombie({"true"});
    for (int i = 0;
         i < 300 && !lire_fichier("/proc/" + std::to_string(zombie.pid()) + "/cmdline").empty();
         ++i)
        ::usleep(10000);
    EXPECT_FALSE(verrou._est_qova_voro(zombie.pid()));
}

}  // namespace
}  // namespace qova::app
