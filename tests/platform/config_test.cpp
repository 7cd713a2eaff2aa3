/*
 * Checks how the settings file is loaded over the defaults, read by key path, saved, and changed
 * in place. Each test has its own temporary home. A file that is missing, malformed or cut short
 * loads as the plain defaults, with no error and no partial result. A save either replaces the
 * file completely or leaves the old one, and a change made through Config::modifier starts from
 * what is on disk at that moment, not from an earlier load.
 */
#include "platform/files/config.h"

#include <sys/resource.h>

#include <csignal>
#include <iterator>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qova::platform {
namespace {

using test::ecrire_fichier;
using test::lire_fichier;
using test::TempHome;
using Arbre = Config::Arbre;

class ConfigTest : public ::testing::Test {
  protected:
    TempHome home;
    // Only a path: neither the file nor its folder exists yet, which the missing-file test and the
    // first save depend on.
    std::filesystem::path chemin = home.config() / "qova-memo" / "config.json";
};

TEST_F(ConfigTest, MissingFileGivesTheDefaults) {
    auto config = Config::charger(chemin);
    EXPECT_EQ(config.chemin, chemin);
    EXPECT_EQ(config.donnees, core::Reglages::defauts());
    EXPECT_EQ(config.get({"ui", "taille_police"}), 14);
    EXPECT_EQ(config.get({"langue"}), "");
    EXPECT_EQ(config.get({"ui", "mode_fenetre"}, "auto"), "auto");
    EXPECT_TRUE(config.get({"dictee", "peripherique"}).is_null());
}

TEST_F(ConfigTest, FileValuesMergeKeyByKeyOverTheDefaults) {
    // Mixes the cases the merge must tell apart: an unknown section, two partly filled ones, an
    // explicit null, and a scalar where the defaults have a section.
    ecrire_fichier(
        chemin, R"({"zz_inconnu": {"a": 1}, "ui": {"largeur": 400}, "ai": {"provider": "openai"},)"
                R"( "dictee": {"peripherique": null}, "tray": false})");
    auto config = Config::charger(chemin);
    EXPECT_EQ(config.get({"ui", "largeur"}), 400);
    EXPECT_EQ(config.get({"ui", "hauteur"}), 470);
    EXPECT_EQ(config.get({"ui", "taille_police"}), 14);
    EXPECT_EQ(config.get({"ai", "provider"}), "openai");
    // The file's "ai" section names only the provider, so the other keys in it still come from the
    // defaults.
    EXPECT_EQ(config.get({"ai", "model"}), "");
    EXPECT_EQ(config.get({"ai", "base_url"}), "");
    // A null in the file is returned as null, not replaced by the caller's fallback.
    EXPECT_TRUE(config.get({"dictee", "peripherique"}, 3).is_null());
    // A scalar replaces a whole default section; steps through it give the fallback.
    EXPECT_EQ(config.get({"tray"}), false);
    EXPECT_EQ(config.get({"tray", "enabled"}, "repli"), "repli");
    EXPECT_EQ(config.get({"zz_inconnu", "a"}), 1);
    // Known keys keep the defaults' order; the unknown one follows them.
    std::vector<std::string> ordre;
    for (auto& [cle, valeur] : config.donnees.items()) ordre.push_back(cle);
    EXPECT_EQ(ordre.back(), "zz_inconnu");
    EXPECT_EQ(ordre.front(), "version");
    // The defaults themselves are never touched by a load.
    EXPECT_EQ(core::Reglages::defauts()["ui"]["largeur"], 330);
}

TEST_F(ConfigTest, GetStopsAtAnythingThatIsNotAnObject) {
    auto config = Config::charger(chemin);
    config.donnees["sync"] = "texte";
    EXPECT_EQ(config.get({"sync", "qova_core", "url"}, "repli"), "repli");
    config.donnees["sync"] = Arbre::array({1, 2});
    // Without a fallback argument, a path that cannot be followed gives null.
    EXPECT_TRUE(config.get({"sync", "qova_core"}).is_null());
    // largeur exists but is a number, so the step to "x" cannot be taken and the fallback 7 is
    // returned.
    EXPECT_EQ(config.get({"ui", "largeur", "x"}, 7), 7);
}

TEST_F(ConfigTest, BadFilesGiveTheDefaultsSilently) {
    // Balanced and well-formed, but 100000 levels deep: code that recursed once per level could
    // exhaust the stack. It must give the defaults like the malformed cases.
    std::string profond = "{\"ui\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Several cases carry largeur 400 so that a partial load would differ from the default 330.
    // The binary case passes its length, 5, because its first byte is a zero that would otherwise
    // end the string at once.
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"a list", R"([{"ui": {"largeur": 400}}])"},
        {"a number", "42"},
        {"null", "null"},
        {"invalid JSON", R"({"ui": {"largeur": 400})"},
        {"Latin-1 text", "{\"dictee\": {\"commande\": \"\xe9t\xe9\"}, \"ui\": {\"largeur\": 400}}"},
        {"deeply nested junk", profond},
        {"binary junk", std::string("\x00\xff\xfe{\x01", 5)},
        {"empty", ""},
    };
    for (const auto& [nom, contenu] : cas) {
        ecrire_fichier(chemin, contenu);
        EXPECT_EQ(Config::charger(chemin).donnees, core::Reglages::defauts()) << nom;
    }
    std::filesystem::remove(chemin);
    std::filesystem::create_directories(chemin);  // a folder where the file should be
    EXPECT_EQ(Config::charger(chemin).donnees, core::Reglages::defauts());
}

TEST_F(ConfigTest, EveryTruncationOfAValidFileLoadsWithoutCrashing) {
    auto config = Config::charger(chemin);
    // The accented letters, quotes and dash take several bytes each, so some of the cuts below
    // fall in the middle of a character.
    config.donnees["dictee"]["commande"] = "transcrire « {wav} » — été";
    config.donnees["ai"]["fallback"] = {"openai", "local"};
    config.sauver();
    const std::string complet = lire_fichier(chemin);
    // n counts bytes and stops before the full size. The saved text ends with the closing brace of
    // the root object, so every prefix lacks it and none can be valid.
    for (std::size_t n = 0; n < complet.size(); ++n) {
        ecrire_fichier(chemin, complet.substr(0, n));
        auto lu = Config::charger(chemin);
        ASSERT_TRUE(lu.donnees.is_object()) << n;
        EXPECT_EQ(lu.donnees, core::Reglages::defauts())
            << "a truncated file must not half-load, n=" << n;
    }
    // The counterpart of the loop: the whole text gives back all the values, so the defaults above
    // came from the cuts.
    ecrire_fichier(chemin, complet);
    EXPECT_EQ(Config::charger(chemin).donnees, config.donnees);
}

TEST_F(ConfigTest, SaveWritesTwoSpaceUtf8WithoutTrailingNewlineAndRoundTrips) {
    ecrire_fichier(chemin, R"({"ui": {"largeur": 400}, "zz_inconnu": true})");
    auto config = Config::charger(chemin);
    config.donnees["dictee"]["commande"] = "whisper --langue=français {wav}";
    config.sauver();

    const std::string texte = lire_fichier(chemin);
    EXPECT_NE(texte.find("\"commande\": \"whisper --langue=français {wav}\""), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this pins the first
    // lines, their indentation and the order of the keys.
    EXPECT_EQ(texte.rfind("{\n  \"version\": 1,\n  \"ui\": {\n    \"reapparition_minutes\"", 0), 0u)
        << texte;
    EXPECT_EQ(texte.back(), '}');
    EXPECT_LT(texte.find("\"onboarding_fait\""), texte.find("\"zz_inconnu\""));
    // The temporary name must be gone after a successful save.
    EXPECT_FALSE(std::filesystem::exists(chemin.parent_path() / "config.tmp"));

    auto relu = Config::charger(chemin);
    EXPECT_EQ(relu.donnees, config.donnees);
    EXPECT_EQ(relu.get({"ui", "largeur"}), 400);
}

TEST_F(ConfigTest, SaveCreatesTheFolderAndAFailedSaveKeepsThePreviousFile) {
    auto config = Config::charger(chemin);
    config.sauver();  // the folder did not exist yet
    const std::string avant = lire_fichier(chemin);
    ASSERT_FALSE(avant.empty());

    // A file-size limit makes the write fail half-way, before any rename.
    rlimit ancienne{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &ancienne), 0);
    // The default action of SIGXFSZ would end the test process. Once ignored, a write past the
    // limit fails with an error that the save can turn into an exception.
    const auto signal_avant = std::signal(SIGXFSZ, SIG_IGN);
    rlimit petite = ancienne;
    // Only the soft limit is lowered, to 16 bytes, far less than the saved text. The hard limit
    // stays, so the process may raise the soft one again afterwards.
    petite.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &petite), 0);
    config.donnees["langue"] = "fr";
    EXPECT_ANY_THROW(config.sauver());
    ::setrlimit(RLIMIT_FSIZE, &ancienne);
    std::signal(SIGXFSZ, signal_avant);
    EXPECT_EQ(lire_fichier(chemin), avant);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(chemin.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A window open since before another writer saved (the assistant, the local AI's installation,
// another process) changes only its own keys: what was saved meanwhile and the keys this
// program does not know stay in the file.
TEST_F(ConfigTest, AChangeReadsTheFileAfreshAndKeepsEveryOtherKey) {
    // zz_ui is an unknown key inside a known section, and must survive just like the unknown
    // section zz_inconnu.
    ecrire_fichier(chemin, R"({"zz_inconnu": [1, 2], "ui": {"zz_ui": "x", "largeur": 400}})");
    const auto ouverte = Config::charger(chemin).reglages();  // the window's view, now stale
    Config::modifier(chemin, [](core::Changements& c) {
        c.fournisseur_principal("local", "q.gguf", "http://127.0.0.1:18989/v1");
        c.langue("es");
    });
    // The new delay is computed from the old view, 10 + 5 = 15, but written into the current file,
    // so the provider and the language saved just before are kept.
    Config::modifier(
        chemin, [&](core::Changements& c) { c.reapparition(ouverte.ui.reapparition_minutes + 5); });
    const auto relue = Config::charger(chemin);
    EXPECT_EQ(relue.get({"ai", "provider"}), "local");
    EXPECT_EQ(relue.get({"langue"}), "es");
    EXPECT_EQ(relue.get({"ui", "reapparition_minutes"}), 15);
    EXPECT_EQ(relue.get({"ui", "largeur"}), 400);
    EXPECT_EQ(relue.get({"ui", "zz_ui"}), "x");
    EXPECT_EQ(relue.get({"zz_inconnu"}), Arbre::array({1, 2}));
    // The same model read through the typed settings, by provider name, to show that both views
    // agree.
    EXPECT_EQ(relue.reglages().ai.de("local").model, "q.gguf");
}

TEST_F(ConfigTest, AChangeThatFailsWritesNothing) {
    ecrire_fichier(chemin, R"({"langue": "fr"})");
    EXPECT_THROW(Config::modifier(chemin,
                                  [](core::Changements& c) {
                                      // Succeeds before the exception, so the test shows that a
                                      // change already made is dropped and not written.
                                      c.langue("en");
                                      throw std::runtime_error("refusé");
                                  }),
                 std::runtime_error);
    // The compact text is compared exactly: even a rewrite of the same values would show, as
    // saving indents by two spaces.
    EXPECT_EQ(lire_fichier(chemin), R"({"langue": "fr"})");
}

}  // namespace
}  // namespace qova::platform
