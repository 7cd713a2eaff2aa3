// What the controller does before any window exists: construction and reload.
#include "app/application.h"

#include <gtest/gtest.h>

#include "core/storage.h"
#include "i18n/traduction.h"
#include "support/temp_home.h"

namespace qova::app {
namespace {

using test::ecrire_fichier;
using test::lire_fichier;

TEST(Application, AnUnreadableDatabaseStopsTheStartAndStaysUntouched) {
    test::TempHome home;
    const auto base = home.data() / "qova-memo" / "pinlet.sqlite3";
    // Fifteen bytes of the usual SQLite header text, then 0x07 where a real header has a NUL byte:
    // 5015 bytes that resemble a database without being one.
    const std::string abime = "SQLite format 3" + std::string(5000, '\x07');
    ecrire_fichier(base, abime);
    EXPECT_THROW(Application{}, core::BaseIllisible);
    // Comparing the whole content shows that the failed construction neither repaired nor replaced
    // the file.
    EXPECT_EQ(lire_fichier(base), abime);
}

TEST(Application, ReloadReadsTheLanguageAgain) {
    test::TempHome home;
    const auto config = home.config() / "qova-memo" / "config.json";
    std::filesystem::create_directories(config.parent_path());
    ecrire_fichier(config, R"({"langue": "es"})");
    // The configuration must be on disk by now, since the language is checked right after
    // construction, before any reload.
    Application application;
    EXPECT_EQ(i18n::langue_courante(), "es");
    ecrire_fichier(config, R"({"langue": "fr"})");
    application.recharger();
    EXPECT_EQ(i18n::langue_courante(), "fr");
    // An unsupported code falls back to English.
    ecrire_fichier(config, R"({"langue": "de"})");
    // French was active just before, so getting "en" shows that the previous language is not kept.
    application.recharger();
    EXPECT_EQ(i18n::langue_courante(), "en");
}

}  // namespace
}  // namespace qova::app
