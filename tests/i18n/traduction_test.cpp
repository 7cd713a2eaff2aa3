/*
 * Checks how the interface language is chosen from the environment, how a text is looked up and
 * filled, and what happens when the language changes. Detection cases run inside a scope object
 * that puts the old variables back, so one case cannot colour the next. Lookup tests share a
 * fixture that writes three small JSON tables into a temporary home, worded differently per
 * language so that the text returned shows which table answered. Later tests add throwing
 * listeners, broken files, and four reader threads racing a thread that switches the language.
 */
#include "i18n/traduction.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qova::i18n {
namespace {

using test::ecrire_fichier;
using test::TempHome;

using Variables = std::map<std::string, std::optional<std::string>>;

// Sets (or, with nullopt, removes) environment variables for one scope.
class Environnement {
  public:
    explicit Environnement(const Variables& valeurs) {
        for (const auto& [nom, valeur] : valeurs) {
            const char* avant = std::getenv(nom.c_str());
            // The value is copied into a string before the variable changes, because setenv may
            // invalidate the pointer getenv returned. A nullopt records that the variable was
            // absent, so the destructor removes it instead of leaving it set but empty.
            avant_[nom] = avant ? std::optional<std::string>(avant) : std::nullopt;
            appliquer(nom, valeur);
        }
    }
    ~Environnement() {
        for (const auto& [nom, valeur] : avant_) appliquer(nom, valeur);
    }

  private:
    static void appliquer(const std::string& nom, const std::optional<std::string>& valeur) {
        // An empty string and nullopt are different cases: {"LC_ALL", ""} exports an empty
        // variable, while nullopt removes it.
        if (valeur)
            ::setenv(nom.c_str(), valeur->c_str(), 1);
        else
            ::unsetenv(nom.c_str());
    }
    std::map<std::string, std::optional<std::string>> avant_;
};

TEST(DetectionTest, FirstUsableCandidateDecides) {
    // A well-formed language without a table still decides: LANG=de_DE.UTF-8 gives "en" and
    // LANGUAGE=fr is not consulted. C, POSIX, empty and malformed values such as 1x_YY are passed
    // over, so LC_ALL=C with LANG=es_ES.UTF-8 gives "es". In ":ES_mx" the empty first entry is
    // skipped and the letter case does not matter.
    const std::vector<std::pair<Variables, std::string>> cas = {
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr"}}, "en"},
        {{{"LC_ALL", "C"}, {"LANG", "es_ES.UTF-8"}}, "es"},
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LANGUAGE", "fr_FR:en"}}, "fr"},
        {{{"LC_MESSAGES", "POSIX"}, {"LANGUAGE", ":ES_mx"}}, "es"},
        {{{"LC_ALL", ""}, {"LANG", "1x_YY"}, {"LANGUAGE", "fr"}}, "fr"},
        {{}, "en"},
    };
    // The test process keeps the C locale, so only the variables can decide.
    for (const auto& [variables, attendu] : cas) {
        // All four variables start as removed and the case then overrides its own, so the language
        // of the machine running the tests cannot decide a case.
        Variables toutes = {{"LC_ALL", std::nullopt},
                            {"LC_MESSAGES", std::nullopt},
                            {"LANG", std::nullopt},
                            {"LANGUAGE", std::nullopt}};
        for (const auto& [nom, valeur] : variables) toutes[nom] = valeur;
        // Lives for one turn of the loop: the previous values are back before the next case is
        // applied.
        Environnement env(toutes);
        std::string decrit;
        for (const auto& [nom, valeur] : variables) decrit += nom + "=" + valeur.value_or("") + " ";
        EXPECT_EQ(detecter_langue_systeme(), attendu) << decrit;
    }
}

class TraductionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The middle piece uses the delimiter j because its text contains a parenthesis followed
        // by a quote, which would end a plain raw string. The adjacent pieces join into one JSON
        // object.
        ecrire_fichier(
            dossier / "fr.json",
            R"({"a.seul": "seulement en français", "vide.fr": "",)"
            R"j( "quand.date": "le {jour} à {heure}", "annee": "en {annee} ({jour})",)j"
            R"( "accolades": "{{littéral}} {n} }}", "mal": "ouvert {n", "mal2": "fermé n}"})");
        ecrire_fichier(
            dossier / "en.json",
            R"({"a.seul": "English only", "vide.fr": "empty in French",)"
            R"( "seulement.en": "only English", "quand.date": "{mois} {jour}, {heure}"})");
        ecrire_fichier(dossier / "es.json", R"({"a.seul": "solo en español", "vide.fr": ""})");
    }

    TempHome home;
    std::filesystem::path dossier = home.root() / "i18n";
    // Built after dossier, which it needs, and before SetUp writes the tables. The tests therefore
    // rely on the tables being read at lookup time, not in the constructor.
    Traductions tr{dossier};
};

TEST_F(TraductionsTest, LookupFallsBackToEnglishThenToTheKey) {
    EXPECT_EQ(tr.langue_courante(), "en");
    EXPECT_EQ(tr.t("a.seul"), "English only");
    tr.definir_langue("es");
    EXPECT_EQ(tr.t("a.seul"), "solo en español");
    EXPECT_EQ(tr.t("seulement.en"), "only English");
    EXPECT_EQ(tr.t("vide.fr"), "empty in French");  // an empty text counts as missing
    EXPECT_EQ(tr.t("voro.cree_note"), "voro.cree_note");
    // Giving values does not change the fallback: an unknown key still comes back as it is.
    EXPECT_EQ(tr.t("voro.cree_note", {{"texte", "x"}}), "voro.cree_note");
}

TEST_F(TraductionsTest, PlaceholdersAreFilledOnlyWhenEveryOneIsGiven) {
    tr.definir_langue("fr");
    // One set of values serves both languages. The French text uses only jour and heure, and the
    // unused mois does no harm.
    const Valeurs date = {{"jour", 12}, {"mois", "septembre"}, {"heure", "18:00"}};
    EXPECT_EQ(tr.t("quand.date", date), "le 12 à 18:00");
    EXPECT_EQ(tr.t("quand.date"), "le {jour} à {heure}");
    // annee is not among the values, so the whole text stays as written, even {jour}, which could
    // have been filled.
    EXPECT_EQ(tr.t("annee", date), "en {annee} ({jour})");
    // Doubled braces become single ones only when values are given: "{{littéral}} {n} }}" with n =
    // 3 gives "{littéral} 3 }", while the next call, without values, returns the stored text
    // untouched.
    EXPECT_EQ(tr.t("accolades", {{"n", 3}}), "{littéral} 3 }");
    EXPECT_EQ(tr.t("accolades"), "{{littéral}} {n} }}");
    // A brace without its partner makes the text unfillable, so it is returned as stored instead
    // of raising an error.
    EXPECT_EQ(tr.t("mal", {{"n", 1}}), "ouvert {n");
    EXPECT_EQ(tr.t("mal2", {{"n", 1}}), "fermé n}");
    // Values may be paths and numbers as well as strings. The path must appear without the quotes
    // that streaming a std::filesystem::path would add, and 2.5 without trailing zeros.
    EXPECT_EQ(tr.t("quand.date", {{"jour", std::filesystem::path("/tmp/a b")}, {"heure", 2.5}}),
              "le /tmp/a b à 2.5");
    EXPECT_EQ(tr.t("quand.date", {{"jour", -4L}, {"heure", std::size_t{7}}}), "le -4 à 7");
}

TEST_F(TraductionsTest, SettingTheLanguageTellsEveryListenerInOrder) {
    std::vector<std::string> recus;
    tr.sur_changement([&](const std::string& code) { recus.push_back("1:" + code); });
    // Sits between two recording listeners, so the third one's entries prove that an exception
    // does not stop the round or reach the caller.
    tr.sur_changement([](const std::string&) { throw std::runtime_error("écouteur cassé"); });
    tr.sur_changement([&](const std::string& code) {
        recus.push_back("3:" + code + ":" + tr.t("a.seul"));  // a listener may look texts up
    });
    // There is no table for "de", so English is kept; the return value and the listeners both give
    // the language in force, not the one requested.
    EXPECT_EQ(tr.definir_langue("de"), "en");
    EXPECT_EQ(tr.definir_langue("fr"), "fr");
    EXPECT_EQ(tr.definir_langue("fr"), "fr");  // unchanged, listeners still told
    EXPECT_EQ(tr.langue_courante(), "fr");
    EXPECT_EQ(recus, (std::vector<std::string>{"1:en", "3:en:English only", "1:fr",
                                               "3:fr:seulement en français", "1:fr",
                                               "3:fr:seulement en français"}));
}

TEST_F(TraductionsTest, ABrokenFileIsAnEmptyTableForTheWholeRun) {
    // The closing brace is missing. The file is replaced before Spanish is first used, so this is
    // the content that gets read and remembered.
    ecrire_fichier(dossier / "es.json", "{\"a.seul\": \"roto\"");
    tr.definir_langue("es");
    EXPECT_TRUE(tr.charger("es").empty());
    EXPECT_EQ(tr.t("a.seul"), "English only");
    ecrire_fichier(dossier / "es.json", R"({"a.seul": "reparado"})");
    EXPECT_EQ(tr.t("a.seul"), "English only");  // not read again
    // A list, a bare string, an empty file and Latin-1 bytes that are not valid UTF-8: none gives
    // a table.
    const std::vector<std::string> autres = {"[1, 2]", "\"texte\"", "", "{\"a\": \"\xe9t\xe9\"}"};
    for (const auto& contenu : autres) {
        // A new object for each content, since a table already read would be kept and hide the
        // next file.
        Traductions neuve(dossier);
        ecrire_fichier(dossier / "fr.json", contenu);
        EXPECT_TRUE(neuve.charger("fr").empty()) << contenu;
    }
    // No other file than the three tables is ever read, whatever the code.
    ecrire_fichier(home.root() / "secret.json", R"({"a.seul": "fuite"})");
    // From the i18n folder this path leads to the secret.json just written, which exists and is
    // valid, so an empty result shows that the code was refused and not that the file was missing.
    EXPECT_TRUE(tr.charger("../secret").empty());
    EXPECT_TRUE(tr.charger("de").empty());
}

TEST_F(TraductionsTest, LookupsFromSeveralThreadsWhileTheLanguageChanges) {
    // Must equal the number of readers started below. The main thread switches language until this
    // reaches zero, so the readers waiting for 200 changes are sure to get them.
    std::atomic<int> en_cours = 4;
    std::atomic<int> changements = 0;
    std::atomic<int> incorrects = 0;
    std::vector<std::thread> lecteurs;
    for (int i = 0; i < 4; ++i) {
        lecteurs.emplace_back([&] {
            // Each lookup is whole: one language's text, filled, never a mix or a crash. The
            // readers go on until the language has changed many times while they read.
            for (int n = 0; n < 3000 || changements < 200; ++n) {
                // Gives the values for both wordings, as the language may be either one at the
                // moment of the lookup.
                auto texte = tr.t("quand.date", {{"jour", 1}, {"mois", "mai"}, {"heure", "8:00"}});
                if (texte != "le 1 à 8:00" && texte != "mai 1, 8:00") ++incorrects;
            }
            --en_cours;
        });
    }
    while (en_cours > 0) tr.definir_langue(++changements % 2 ? "fr" : "en");
    for (auto& lecteur : lecteurs) lecteur.join();
    EXPECT_EQ(incorrects, 0);
}

TEST(DossierTraductionsTest, EnvironmentNamesTheResources) {
    {
        Environnement env(Variables{{"QOVA_SHARE_DIR", "/opt/qova/share"}});
        // Only the path is compared; the test does not create this folder.
        EXPECT_EQ(dossier_traductions(), std::filesystem::path("/opt/qova/share/i18n"));
    }
    Environnement env(Variables{{"QOVA_SHARE_DIR", std::nullopt}});
    // Without the variable the build's own resources are found.
    EXPECT_TRUE(std::filesystem::exists(dossier_traductions() / "fr.json"));
}

}  // namespace
}  // namespace qova::i18n
