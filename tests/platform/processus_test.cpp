/*
 * Checks the child process wrapper with real commands: exit codes, captured output, refused
 * starts, signals and lifetime. The constructor starts the child, whose output may be read while
 * it runs or after it has ended. An absent status means still running, a negative one is the
 * signal that ended the child. Destroying the handle kills and reaps the child unless it was
 * detached.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/processes/processus.h"
#include "support/attente.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qova::platform::ErreurProcessus;
using qova::platform::Processus;

namespace {

const Processus::Options CAPTURE{Processus::Sortie::capturee, Processus::Sortie::capturee};

// Still a child of this process (running or not yet reaped), without signalling a number
// that may already belong to another process.
bool enfant_non_recolte(long pid) {
    siginfo_t infos{};
    // WNOWAIT leaves the exit status in place, so the check does not take it from the wrapper.
    // WNOHANG makes a running child count as success too; the call fails once the child is reaped.
    return ::waitid(P_PID, static_cast<id_t>(pid), &infos, WEXITED | WNOHANG | WNOWAIT) == 0;
}

}  // namespace

TEST(Processus, RendLeCodeDeSortie) {
    const std::pair<std::vector<std::string>, int> cas[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"sh", "-c", "exit 7"}, 7},
    };
    for (const auto& [argv, code] : cas) {
        Processus enfant(argv);
        EXPECT_EQ(enfant.attendre(), code) << argv[0];
        EXPECT_EQ(enfant.poll(), code) << "the status stays known";
    }
}

TEST(Processus, CaptureSortieEtErreursSeparementSansPasserParUnShell) {
    // The second sh becomes $0, so the last argument is $1; the shell prints it without evaluating
    // it.
    Processus enfant({"sh", "-c", "echo dehors; echo \"$1\" >&2", "sh", "$(touch x); `id`"},
                     CAPTURE);
    EXPECT_EQ(enfant.attendre(5s), 0);
    EXPECT_EQ(enfant.sortie(), "dehors\n");
    EXPECT_EQ(enfant.erreurs(), "$(touch x); `id`\n") << "arguments reach the child verbatim";
}

TEST(Processus, GrosseSortieSansBlocageEtEntreeVide) {
    // A million bytes exceed what a pipe holds by default, so the output must be drained while
    // waiting, or the child would block on its write.
    Processus gros({"sh", "-c", "head -c 1000000 /dev/zero | tr '\\0' a"}, CAPTURE);
    ASSERT_EQ(gros.attendre(20s), 0);
    EXPECT_EQ(gros.sortie().size(), 1000000u);
    Processus chat({"cat"}, CAPTURE);
    EXPECT_EQ(chat.attendre(5s), 0) << "standard input is empty, not ours";
    EXPECT_EQ(chat.sortie(), "");
}

TEST(Processus, SortieIgnoreeEtDescripteursNonTransmis) {
    // A descriptor of ours left inheritable by mistake must still not reach the child.
    const int fuite = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fuite, 3);
    // $$ is the shell's own process number; its verdict goes to standard error because standard
    // output is discarded.
    const std::string test =
        "[ -e /proc/$$/fd/" + std::to_string(fuite) + " ] && echo transmis >&2 || echo ferme >&2";
    Processus muet({"sh", "-c", "echo perdu; " + test},
                   {Processus::Sortie::ignoree, Processus::Sortie::capturee});
    EXPECT_EQ(muet.attendre(5s), 0);
    ::close(fuite);
    EXPECT_EQ(muet.sortie(), "");
    EXPECT_EQ(muet.erreurs(), "ferme\n");
}

TEST(Processus, ProgrammeIntrouvableLeveUneErreurFrancaise) {
    try {
        Processus enfant({"qova-programme-qui-n-existe-pas"});
        FAIL() << "started";
    } catch (const ErreurProcessus& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("Impossible de lancer qova-programme-qui-n-existe-pas", 0),
            0u)
            << e.what();
    }
    // An empty command line is a caller's mistake and has another type than a failed start.
    EXPECT_THROW(Processus(std::vector<std::string>{}), std::invalid_argument);
}

TEST(Processus, AttenteBorneeTerminerEtTuer) {
    Processus long_({"sleep", "30"});
    EXPECT_EQ(long_.poll(), std::nullopt);
    EXPECT_EQ(long_.attendre(50ms), std::nullopt);
    long_.terminer();
    EXPECT_EQ(long_.attendre(5s), -SIGTERM);

    // The word is printed after the trap is set; waiting for it keeps SIGTERM from arriving while
    // it would still kill the shell.
    Processus tetu({"sh", "-c", "trap '' TERM; echo pret; sleep 30"}, CAPTURE);
    while (tetu.sortie().empty() && !tetu.poll()) std::this_thread::sleep_for(5ms);
    tetu.terminer();
    EXPECT_EQ(tetu.attendre(300ms), std::nullopt) << "SIGTERM is ignored by this child";
    tetu.tuer();
    EXPECT_EQ(tetu.attendre(5s), -SIGKILL);
    tetu.tuer();  // already reaped: nothing is signalled
}

TEST(Processus, LaDestructionTueLEnfantSaufSIlEstDetache) {
    // The number is kept outside the block because the handle is gone when it is checked again.
    long pid = 0;
    {
        Processus enfant({"sleep", "30"});
        pid = enfant.pid();
        EXPECT_TRUE(enfant_non_recolte(pid));
    }
    EXPECT_FALSE(enfant_non_recolte(pid)) << "killed and reaped";

    qova::test::TempHome home;
    const fs::path signal = home.root() / "signal", temoin = home.root() / "temoin";
    {
        // The child waits for a file written after its handle is gone, then leaves its mark.
        Processus enfant({"sh", "-c", "while [ ! -e \"$1\" ]; do sleep 0.02; done; touch \"$2\"",
                          "sh", signal.string(), temoin.string()});
        enfant.detacher();
    }
    qova::test::ecrire_fichier(signal, "");
    EXPECT_TRUE(qova::test::attendre_que([&] { return fs::exists(temoin); }))
        << "the detached child did not live on";
}
