// Reading a typed time and writing readable due times, in a fixed zone and language.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "core/temps.h"
#include "i18n/quand.h"
#include "i18n/traduction.h"
#include "support/horodatage.h"
#include "ui/lire_heure.h"

using namespace qova;

namespace {

class Heures : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "Europe/Paris", 1);
        tzset();
        i18n::definir_langue("fr");
    }
    static core::Instant t(const char* iso) { return *core::depuis_iso(iso); }
};

}  // namespace

TEST_F(Heures, LireHeureAcceptsTheUsualFormsAndRefusesTheRest) {
    // 15:00 in Paris (summer time, UTC+2).
    const auto maintenant = t("2026-07-10T13:00:00Z");
    struct Cas {
        const char* texte;
        const char* attendu;  // UTC, or nullptr for refused
    };
    const Cas cas[] = {
        {"14h30", "2026-07-11T12:30:00Z"},  // already past today: tomorrow
        {"16", "2026-07-10T14:00:00Z"},
        {"1430", "2026-07-11T12:30:00Z"},
        {"14:30", "2026-07-11T12:30:00Z"},
        {"14.30", "2026-07-11T12:30:00Z"},
        {"  16H05 ", "2026-07-10T14:05:00Z"},
        {"16h", "2026-07-10T14:00:00Z"},
        {"9:05", "2026-07-11T07:05:00Z"},
        {"15:00", "2026-07-11T13:00:00Z"},  // not later than now: tomorrow
        {"15:01", "2026-07-10T13:01:00Z"},
        {"16: 30", "2026-07-10T14:30:00Z"},
        {"16:30:99", "2026-07-10T14:30:00Z"},  // further pieces ignored
        {"930", nullptr},
        {"25", nullptr},
        {"24", nullptr},
        {"14:60", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"16: ", "2026-07-10T14:00:00Z"},  // trimmed first: an empty minute reads 0
        {"16 : h", nullptr},               // a blank minute is no number
        {"midi", nullptr},
        {"1a:30", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const auto& c : cas) {
        auto lu = ui::_lire_heure(c.texte, maintenant);
        if (c.attendu) {
            ASSERT_TRUE(lu) << c.texte;
            EXPECT_EQ(core::iso(*lu), c.attendu) << c.texte;
        } else {
            EXPECT_FALSE(lu) << c.texte;
        }
    }
}

TEST_F(Heures, LireHeureUsesTheOffsetInForceNow) {
    // The night the clocks go back (25 October 2026, 03:00 CEST → 02:00 CET): at 01:00 CEST
    // 02:30 is read with today's date and the +02:00 offset in force now.
    EXPECT_EQ(core::iso(*ui::_lire_heure("02:30", t("2026-10-24T23:00:00Z"))),
              "2026-10-25T00:30:00Z");
}

TEST_F(Heures, QuandLisibleTodayTomorrowAndDates) {
    const auto reference = t("2026-09-08T21:30:00Z");  // 23:30 in Paris
    struct Cas {
        std::optional<core::Instant> moment;
        const char* attendu;
    };
    const Cas cas[] = {
        {t("2026-09-08T21:45:00Z"), "aujourd'hui à 23:45"},
        {t("2026-09-08T22:15:00Z"), "demain à 00:15"},
        {t("2026-09-10T05:05:00Z"), "le 10 septembre à 07:05"},
        {t("2026-09-07T10:00:00Z"), "le 7 septembre à 12:00"},
        {t("2026-01-01T08:00:00Z"), "le 1 janvier à 09:00"},
        {std::nullopt, "sans heure"},
    };
    for (const auto& c : cas) EXPECT_EQ(i18n::quand_lisible(c.moment, reference), c.attendu);

    i18n::definir_langue("en");
    auto anglais = i18n::quand_lisible(t("2026-09-10T05:05:00Z"), reference);
    EXPECT_NE(anglais.find(i18n::t("mois.9")), std::string::npos) << anglais;
    EXPECT_NE(anglais.find("07:05"), std::string::npos) << anglais;
    i18n::definir_langue("fr");
}

TEST_F(Heures, QuandLocalFallsBackToTheCreationTime) {
    core::ChampsRappel c;
    c.body = "Note";
    c.kind = core::Nature::voro;
    c.created_at = test::h("2020-03-04T10:00:00Z");
    EXPECT_EQ(i18n::quand_local(core::Rappel(c)), "le 4 mars à 11:00");
    c.kind = core::Nature::reminder;
    c.due_at = test::h("2020-03-05T10:00:00Z");
    EXPECT_EQ(i18n::quand_local(core::Rappel(c)), "le 5 mars à 11:00");
}
