// The controller starts the installed local AI server when the configuration uses it, keeps
// one handle so that a reload starts nothing more, and a sentence the analyser cannot settle
// is completed by that server through the provider "local".
#include <fstream>

#include <gtest/gtest.h>

#include "ai/fabrique.h"
#include "ai/ia_locale.h"
#include "app/application.h"
#include "app/comprendre.h"
#include "core/temps.h"
#include "support/attente.h"
#include "support/editeur_ia.h"
#include "support/temp_home.h"

namespace qova::app {
namespace {

namespace fs = std::filesystem;

class ControleurIALocale : public ::testing::Test {
  protected:
    // The zone is fixed because the expected due time depends on it, and tzset makes the C library
    // take it up. The trace variable is set before any server starts, so that a child process
    // inherits it.
    void SetUp() override {
        setenv("TZ", "Europe/Paris", 1);
        tzset();
        setenv("QOVA_FAUX_SERVEUR_TRACE", trace.c_str(), 1);
        ai::IALocale(home.data() / "qova-memo", sources).installer();
        fs::create_directories(config.parent_path());
    }
    void TearDown() override { unsetenv("QOVA_FAUX_SERVEUR_TRACE"); }

    // Counts the lines of the trace, one for each start. Before the first start the file does not
    // exist, the stream fails to open and the count is 0.
    int demarrages() {
        std::ifstream entree(trace);
        int n = 0;
        for (std::string l; std::getline(entree, l);) ++n;
        return n;
    }
    // Uses the port held in the sources, so that a configuration with this address points at the
    // very server the controller would start.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(sources.port) + "/v1"; }

    test::TempHome home;
    test::EditeurIA editeur;
    // Built from `editeur`, so it must stay declared after it: members are initialised in
    // declaration order.
    ai::SourcesIALocale sources = editeur.sources(test::port_ferme());
    fs::path trace = home.root() / "demarrages.jsonl";
    fs::path config = home.config() / "qova-memo" / "config.json";
};

TEST_F(ControleurIALocale, ALocalProviderAtItsAddressStartsTheServerOnceAndItCompletesASentence) {
    test::ecrire_fichier(
        config,
        nlohmann::json{
            {"ai",
             {{"provider", "local"}, {"model", ai::IALocale::MODELE_ID}, {"base_url", url()}}}}
            .dump());
    {
        // The inner block ends the controller's life before the port is checked below.
        Application application(nullptr, sources);
        application.recharger();
        // The start is awaited first, so that the second reload meets a running server; a second
        // start would add a line to the trace.
        ASSERT_TRUE(test::attendre_que([&] { return application.ia_locale().en_marche(); }));
        application.recharger();
        EXPECT_EQ(demarrages(), 1);

        // The section is read back from the file, so the provider is built from the same settings
        // as the controller's.
        const auto section = nlohmann::ordered_json::parse(test::lire_fichier(config))["ai"];
        const auto ia = ai::creer_fournisseur(core::Reglages::IA::lire(section),
                                              [](const std::string&) { return std::nullopt; });
        // In Paris, one hour ahead of UTC in December, the sentence is said on Tuesday the 15th at
        // 11:00 and the expected answer falls on Monday the 21st at 09:00.
        const auto compris = _comprendre("rappelle-moi le truc de Paul dans quelques jours", *ia,
                                         core::depuis_iso("2026-12-15T10:00:00Z"));
        EXPECT_TRUE(compris.par_ia);
        EXPECT_EQ(compris.due_at, core::depuis_iso("2026-12-21T08:00:00Z"));
    }
    // The server the controller started ends with it.
    EXPECT_FALSE(ai::IALocale(home.data() / "qova-memo", sources).port_occupe());
}

TEST_F(ControleurIALocale, StartedWhenLocalIsInTheChainNotForAnotherAddress) {
    const std::vector<std::pair<nlohmann::json, bool>> cas = {
        {{{"provider", "openai"}, {"fallback", {"local"}}, {"local", {{"base_url", url()}}}}, true},
        {{{"provider", "local"}, {"base_url", "http://127.0.0.1:11434/v1"}}, false},
        {{{"provider", "openai"}, {"base_url", url()}}, false},
    };
    for (const auto& [section, demarre] : cas) {
        SCOPED_TRACE(section.dump());
        test::ecrire_fichier(config, nlohmann::json{{"ai", section}}.dump());
        Application application(nullptr, sources);
        application._ia_locale_demarrer();
        // A start ends the wait early, so its limit can be generous; the absence of one can be
        // seen only by waiting the whole two seconds.
        EXPECT_EQ(test::attendre_que([&] { return application.ia_locale().en_marche(); },
                                     demarre ? std::chrono::seconds(20) : std::chrono::seconds(2)),
                  demarre);
        // Whether or not a server was started, the port must be free before the next case.
        application.supprimer_ia_locale();
        EXPECT_FALSE(application.ia_locale().port_occupe());
        if (demarre) ai::IALocale(home.data() / "qova-memo", sources).installer();
    }
}

}  // namespace
}  // namespace qova::app
