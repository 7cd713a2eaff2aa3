/*
 * Checks the log by writing through the named loggers and reading the resulting files back. The
 * fixture points the log, which the whole process shares, at a temporary folder before each test,
 * so a test can count lines from an empty file. The tests go from the layout of a single line to
 * rotation, then to the ways an exception gets into the log: caught and logged by hand, escaping a
 * background thread, or ending the process. The last one reads the lines written at start-up.
 */
#include "app/journal.h"
#include "app/journal_demarrage.h"

#include <chrono>
#include <ctime>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include "core/branding.h"
#include "platform/processes/fils.h"
#include "platform/system/journal.h"
#include "platform/system/linux.h"
#include "support/attente.h"
#include "support/temp_home.h"

namespace qova::app {
namespace {

using test::lire_fichier;
using test::TempHome;
namespace fs = std::filesystem;

// The newline that ends the last line yields no extra empty entry, so the size of the result is
// the number of lines.
std::vector<std::string> lignes(const fs::path& fichier) {
    std::vector<std::string> resultat;
    std::istringstream texte(lire_fichier(fichier));
    for (std::string ligne; std::getline(texte, ligne);) resultat.push_back(ligne);
    return resultat;
}

// Waits until the log holds `attendu`: lines from other threads arrive on their own time.
bool attendre(const fs::path& fichier, const std::string& attendu) {
    // Rereads the whole file at each try; the caller asserts on the result, which is false when
    // the wait runs out.
    return test::attendre_que(
        [&] { return lire_fichier(fichier).find(attendu) != std::string::npos; });
}

// `dossier` and `fichier` derive from `home` and must stay declared after it.
class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override { preparer_journal(dossier); }
    TempHome home;
    fs::path dossier = home.state() / "qova-memo" / "logs";
    fs::path fichier = dossier / "qova-voro.log";
};

TEST_F(JournalTest, LinesHaveTheFixedLayoutAndUpperCaseLevelNames) {
    auto avant = std::chrono::system_clock::now();
    // Below the level that is written: five calls, four lines expected.
    platform::journal("pinlet")->debug("jamais écrit");
    platform::journal("pinlet")->info("configuration lue : {}", "/tmp/é");
    platform::journal("pinlet.fichiers")->warn("attention");
    platform::journal("pinlet.tray")->error("erreur");
    platform::journal("pinlet")->critical("grave");
    platform::vider_sorties();

    auto lu = lignes(fichier);
    ASSERT_EQ(lu.size(), 4u) << lire_fichier(fichier);
    // Groups: the date and time without milliseconds, the level, the logger's name, the message.
    // The name cannot contain a space, so the message starts after the first colon and space that
    // follow it.
    const std::regex forme(R"((\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}),\d{3} ([A-Z]+) (\S+): (.*))");
    const std::vector<std::array<std::string, 3>> attendus = {
        {"INFO", "pinlet", "configuration lue : /tmp/é"},
        {"WARNING", "pinlet.fichiers", "attention"},
        {"ERROR", "pinlet.tray", "erreur"},
        {"CRITICAL", "pinlet", "grave"},
    };
    for (std::size_t i = 0; i < lu.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lu[i], m, forme)) << lu[i];
        EXPECT_EQ(m[2], attendus[i][0]);
        EXPECT_EQ(m[3], attendus[i][1]);
        EXPECT_EQ(m[4], attendus[i][2]);
        // Local wall-clock time, as the user reads it.
        std::tm tm{};
        std::istringstream(m[1].str()) >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
        // Lets mktime work out whether daylight saving applies; the zero left by the
        // initialisation would mean winter time and put summer runs an hour off.
        tm.tm_isdst = -1;
        auto ecrit = std::chrono::system_clock::from_time_t(std::mktime(&tm));
        EXPECT_LE(std::chrono::abs(ecrit - avant), std::chrono::seconds(5)) << lu[i];
    }
}

// Each line is in the file as soon as it is logged: a process killed right after loses nothing.
TEST_F(JournalTest, EachLineReachesTheFileWhenLogged) {
    // No flush between the call and the reading: the line has to be there already.
    for (int i = 0; i < 3; ++i) {
        platform::journal("pinlet")->info("ligne {}", i);
        EXPECT_EQ(lignes(fichier).size(), size_t(i + 1)) << lire_fichier(fichier);
    }
}

TEST_F(JournalTest, PreparingAgainNeverDoublesALine) {
    // SetUp has already prepared this folder; if the second call added an output instead of
    // replacing the first, the line would appear twice.
    preparer_journal(dossier);
    platform::journal("pinlet")->info("une seule fois");
    platform::vider_sorties();
    EXPECT_EQ(lignes(fichier).size(), 1u);

    // Another folder takes over: lines go there only.
    TempHome autre;
    preparer_journal(autre.state());
    platform::journal("pinlet")->info("ailleurs");
    platform::vider_sorties();
    EXPECT_EQ(lignes(fichier).size(), 1u);
    EXPECT_EQ(lignes(autre.state() / "qova-voro.log").size(), 1u);
}

TEST_F(JournalTest, RotationKeepsTwoOlderPartsUnderTheSizeLimit) {
    // Three times past 512000 bytes: the first part is dropped at the third rotation.
    const std::string remplissage(1000, 'x');
    // 1636 lines of about 1044 bytes each, prefix and newline included, make some 1.7 million
    // bytes: three full parts and the start of a fourth, of which the oldest is gone.
    const int total = 3 * 512 + 100;
    for (int n = 0; n < total; ++n) platform::journal("pinlet")->info("{:05d} {}", n, remplissage);
    platform::vider_sorties();

    // Oldest first, so that the numbers gathered below should rise steadily from one file to the
    // next.
    const std::vector<fs::path> parts = {dossier / "qova-voro.log.2", dossier / "qova-voro.log.1",
                                         fichier};
    EXPECT_FALSE(fs::exists(dossier / "qova-voro.log.3"));
    // The number is the five digits after the first colon and space; the colons of the time have
    // no space after them, so they are not mistaken for it.
    std::vector<int> numeros;
    for (const auto& part : parts) {
        ASSERT_TRUE(fs::exists(part)) << part;
        EXPECT_LT(fs::file_size(part), TAILLE_JOURNAL);
        for (const auto& ligne : lignes(part))
            numeros.push_back(std::stoi(ligne.substr(ligne.find(": ") + 2, 5)));
    }
    // The kept parts hold the most recent lines, in order, without a gap or a repeat.
    ASSERT_FALSE(numeros.empty());
    EXPECT_GT(numeros.front(), 0);
    EXPECT_EQ(numeros.back(), total - 1);
    for (std::size_t i = 1; i < numeros.size(); ++i) ASSERT_EQ(numeros[i], numeros[i - 1] + 1);
    // A part is closed when the next line does not fit, so it ends less than one line short of the
    // limit; 1100 is a little more than a line.
    EXPECT_GT(fs::file_size(parts[0]), TAILLE_JOURNAL - 1100);  // a part is full before it moves
}

TEST_F(JournalTest, ALogFileThatCannotBeOpenedFailsThePreparation) {
    TempHome autre;
    fs::create_directories(autre.state() / "qova-voro.log");  // a folder where the file goes
    // The failure has to come before the outputs are replaced, otherwise the fixture's log would
    // be lost too.
    EXPECT_ANY_THROW(preparer_journal(autre.state()));
    // The previous log keeps working.
    platform::journal("pinlet")->warn("toujours là");
    EXPECT_NE(lire_fichier(fichier).find("toujours là"), std::string::npos);
}

TEST_F(JournalTest, ErrorsCarryTheirTraceOnTheFollowingLines) {
    try {
        try {
            throw std::invalid_argument("valeur refusée");
        } catch (...) {
            // Wraps the exception being handled inside the new one, which gives the trace two
            // levels.
            std::throw_with_nested(std::runtime_error("tick impossible"));
        }
    } catch (...) {
        // Receives no exception as argument, so it has to be called while one is being handled.
        platform::journaliser_exception(*platform::journal("pinlet"), spdlog::level::err, "tick");
    }
    auto lu = lignes(fichier);
    ASSERT_EQ(lu.size(), 3u) << lire_fichier(fichier);
    // The message comes first, then the exceptions from the outermost to the innermost, each with
    // its type.
    EXPECT_TRUE(lu[0].ends_with(" ERROR pinlet: tick")) << lu[0];
    EXPECT_EQ(lu[1], "std::runtime_error: tick impossible");
    EXPECT_EQ(lu[2], "std::invalid_argument: valeur refusée");
}

TEST_F(JournalTest, AnExceptionEscapingABackgroundThreadIsLoggedWithTheThreadName) {
    platform::lancer_fil("ia-locale", [] { throw std::runtime_error("serveur introuvable"); });
    // This text is on the second line of the entry, so once it is seen the line naming the thread
    // is there as well.
    ASSERT_TRUE(attendre(fichier, "serveur introuvable")) << lire_fichier(fichier);
    auto lu = lignes(fichier);
    ASSERT_GE(lu.size(), 2u);
    EXPECT_TRUE(lu[0].ends_with(" CRITICAL pinlet: exception non gérée dans le thread ia-locale"))
        << lu[0];
    EXPECT_EQ(lu[1], "std::runtime_error: serveur introuvable");

    // Linux keeps only 15 characters of a thread's name, so the full one has to be held elsewhere
    // for nom_du_fil and the log to give it.
    platform::lancer_fil("un-nom-bien-plus-long-que-quinze", [] {
        EXPECT_EQ(platform::nom_du_fil(), "un-nom-bien-plus-long-que-quinze");
        // An int has neither a message nor a std::exception base, hence the "exception inconnue"
        // expected below.
        throw 42;
    });
    EXPECT_TRUE(
        attendre(fichier, "dans le thread un-nom-bien-plus-long-que-quinze\nexception inconnue"));
}

// Leaving a noexcept function by an exception ends the process through std::terminate.
void sans_retour() noexcept {
    (void)std::vector<int>().at(1);
}

TEST_F(JournalTest, TerminationLogsTheUncaughtExceptionOfAnyThread) {
    struct Cas {
        const char* ou;
        void (*mourir)();
        const char* attendu;
    };
    // The newline right after "gérée" in the first case shows that no thread is named for the main
    // one.
    const Cas cas[] = {
        {"main thread", [] { sans_retour(); },
         "CRITICAL pinlet: exception non gérée\nstd::out_of_range: vector"},
        {"named thread",
         [] {
             // Started without lancer_fil and named through pthread alone, so the log has to find
             // the name the system holds.
             std::thread fil([] {
                 pthread_setname_np(pthread_self(), "tray");
                 sans_retour();
             });
             fil.join();
         },
         "CRITICAL pinlet: exception non gérée dans le thread tray\nstd::out_of_range"},
    };
    // Each case ends a forked child, already gone when EXPECT_DEATH returns: its lines are in.
    for (const auto& c : cas) {
        // The empty pattern accepts whatever the child prints: the log file is what gets checked.
        EXPECT_DEATH(
            {
                preparer_journal(dossier);
                c.mourir();
            },
            "")
            << c.ou;
        EXPECT_NE(lire_fichier(fichier).find(c.attendu), std::string::npos)
            << c.ou << "\n"
            << lire_fichier(fichier);
    }
}

TEST_F(JournalTest, StartUpLinesNameTheProductTheSystemAndTheFolders) {
    platform::PlateformeLinux plate;
    journal_demarrage(plate);
    platform::vider_sorties();
    auto lu = lignes(fichier);
    ASSERT_EQ(lu.size(), 2u) << lire_fichier(fichier);
    const std::string produit =
        fmt::format("INFO pinlet: {} {} démarre — Linux ", core::PRODUCT_NAME, core::VERSION);
    // Skips the time stamp, which cannot be predicted; the rest of the line is then matched in
    // full.
    const auto debut = lu[0].find(produit);
    ASSERT_NE(debut, std::string::npos) << lu[0];
    // The system's release and architecture vary, but the path must end in tests_app: renaming the
    // test program breaks this check.
    const std::regex suite(R"(\S+ \(\S+\) exécutable=/.*/tests_app)");
    EXPECT_TRUE(std::regex_match(lu[0].substr(debut + produit.size()), suite)) << lu[0];
    const std::string chemins = "INFO pinlet: chemins : config=" + plate.config_dir().string() +
                                " données=" + plate.data_dir().string() +
                                " état=" + plate.state_dir().string() +
                                " journaux=" + plate.log_dir().string();
    EXPECT_TRUE(lu[1].ends_with(chemins)) << lu[1];
    // The comparison above would also hold for the user's real folders; this one ties them to the
    // temporary home.
    EXPECT_NE(lu[1].find(home.root().string()), std::string::npos);
}

}  // namespace
}  // namespace qova::app
