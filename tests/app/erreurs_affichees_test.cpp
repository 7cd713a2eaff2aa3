// A failure of any layer below the controller reaches a window in the window's language: the
// failure carries a key, the window words it; a failure without one shows a generic text and
// leaves its detail to the log.
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ai/ia_locale_sources.h"
#include "ai/openai.h"
#include "ai/serveur.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "i18n/erreurs.h"
#include "i18n/traduction.h"
#include "platform/files/archive.h"
#include "platform/network/http.h"
#include "speech/session.h"
#include "support/capture_journal.h"
#include "support/temp_home.h"

namespace qova::test {
namespace {

// What a window shows for the failure `operation` raises.
std::string texte_montre(const std::function<void()>& operation) {
    try {
        // An exception not derived from std::exception passes through this helper and fails the
        // calling test instead of being worded.
        operation();
    } catch (const std::exception& erreur) {
        return i18n::texte_erreur(erreur);
    }
    // Returned rather than reported, so an operation that unexpectedly succeeds shows up as a
    // mismatch with the expected text.
    return "(no failure)";
}

// The language is set through a free function and so outlives the fixture: each test switches it
// to English and puts French back afterwards.
class ErreursAffichees : public ::testing::Test {
  protected:
    void SetUp() override { i18n::definir_langue("en"); }
    void TearDown() override { i18n::definir_langue("fr"); }
    TempHome home;
};

TEST_F(ErreursAffichees, EachLayersFailureShowsItsEnglishText) {
    const std::string ferme = "http://127.0.0.1:" + std::to_string(port_ferme());
    core::Storage store(home.data() / "rappels.sqlite3");
    core::MoteurRappels moteur(store);
    // SQLite takes an empty file for a new database, so the file is filled with bytes that cannot
    // be its header.
    const auto illisible = home.data() / "illisible.sqlite3";
    ecrire_fichier(illisible, std::string(4096, 'x'));
    const auto archive = home.data() / "moteur.tar.gz";
    ecrire_fichier(archive, "pas une archive");

    // The operations are kept as callables, so each failure is raised in the loop below, not while
    // the table is built. The expected text is a std::string because some texts contain a path or
    // port known only at run time.
    struct Cas {
        const char* couche;
        std::function<std::string()> montre;
        std::string attendu;
    };
    const Cas cas[] = {
        {"core, a reminder deleted meanwhile",
         [&] { return texte_montre([&] { moteur.terminer("absent"); }); },
         "This reminder no longer exists."},
        {"core, an unreadable store",
         [&] { return texte_montre([&] { core::Storage autre(illisible); }); },
         "The reminders file cannot be read: " + illisible.string()},
        {"platform, a server that refuses the connection",
         [&] { return texte_montre([&] { platform::envoyer({.url = ferme + "/"}); }); },
         "connection refused"},
        {"platform, a download that is no archive",
         [&] {
             return texte_montre([&] { platform::extraire_archive(archive, home.data(), 1000); });
         },
         "The downloaded archive was refused (unexpected or unsafe content)."},
        {"ai, a checksum that cannot be fetched",
         [&] {
             return texte_montre(
                 [&] { ai::empreinte_publiee(ferme + "/meta", "llama.tar.gz", ""); });
         },
         "The published checksum of llama.tar.gz cannot be found."},
        {"ai, a connection test of a closed server",
         [&] {
             // The connection test does not throw: it returns a result that words itself through
             // the translator it is given, so this case bypasses texte_montre.
             return ai::IACompatibleOpenAI(ferme + "/v1", "qwen")
                 .tester_connexion()
                 .affichage([](const core::Message& m) { return i18n::t(m); });
         },
         "❌ Server unreachable (" + ferme + "/v1): connection refused"},
        {"speech, a dictation ended without a recording",
         [&] { return texte_montre([] { speech::SessionDictee::terminer({}); }); },
         "No recording in progress."},
    };
    // EXPECT rather than ASSERT: a wrong text in one layer does not hide the results of the layers
    // after it.
    for (const Cas& c : cas) EXPECT_EQ(c.montre(), c.attendu) << c.couche;
}

TEST_F(ErreursAffichees, AFailureWithoutAMessageShowsAGenericTextAndLogsItsDetail) {
    // Must exist before the failure is worded, because the detail is logged while texte_montre
    // runs.
    CaptureJournal journal;
    EXPECT_EQ(texte_montre([] { throw std::runtime_error("panne de la plomberie interne"); }),
              "Something went wrong (details in the log).");
    // The window's text leaves the detail out, so the log is the one place where it can still be
    // found.
    EXPECT_NE(journal.texte().find("panne de la plomberie interne"), std::string::npos)
        << journal.texte();
}

}  // namespace
}  // namespace qova::test
