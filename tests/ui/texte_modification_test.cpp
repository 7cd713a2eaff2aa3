// The sentence pre-filled for an edit: read back by the analyser to the reminder's own minute
// in every language, and recognised when submitted untouched.
#include <cstdlib>
#include <ctime>

#include <date/tz.h>
#include <gtest/gtest.h>

#include "core/analyseur.h"
#include "i18n/texte_modification.h"
#include "i18n/traduction.h"
#include "support/temp_home.h"

namespace qova::test {
namespace {

using namespace std::chrono;

// home_ is a member, so it is built before SetUp and destroyed after TearDown, and setting the
// language back to French still happens while the temporary home exists. Without that reset the
// last language used would carry over into the next test.
class TexteModification : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "Europe/Paris", 1);
        ::tzset();
    }
    void TearDown() override { i18n::definir_langue("fr"); }

    // "YYYY-MM-DD HH:MM" in Paris.
    static core::Instant a_paris(const std::string& texte) {
        std::istringstream flux(texte);
        date::local_time<minutes> local{};
        flux >> date::parse("%F %R", local);
        // A non-fatal check, because ASSERT macros cannot be used in a function that returns a
        // value; a malformed date is reported with its text and the conversion goes on.
        EXPECT_FALSE(flux.fail()) << texte;
        // December in Paris is UTC+1, so "2026-12-14 10:00" becomes 09:00 UTC. The conversion
        // throws for a local time that a clock change skips or repeats.
        return date::locate_zone("Europe/Paris")->to_sys(local);
    }

    // Without a due time the reminder takes the kind voro; the status is scheduled either way.
    static core::Rappel rappel_du(const std::string& corps, std::optional<core::Instant> due) {
        core::ChampsRappel c;
        c.id = "loc_1";
        c.body = corps;
        c.status = core::Statut::scheduled;
        if (due)
            c.due_at = core::a_la_seconde(*due);
        else
            c.kind = core::Nature::voro;
        return core::Rappel(c);
    }

    TempHome home_;
};

// What a user reads in the box, in the issue's own words.
TEST_F(TexteModification, TheDayIsWrittenInTheWindowsLanguage) {
    const core::Instant maintenant = a_paris("2026-12-14 10:00");
    struct Cas {
        const char *langue, *corps, *due, *prerempli;
    };
    // The year appears once the date is a full year away or already past: January 8, 2027 is 25
    // days ahead and goes without it, while December 14, 2027 and yesterday carry it. French and
    // English drop zero minutes, Spanish keeps them.
    const Cas cas[] = {
        {"fr", "dentiste", "2026-12-14 15:00", "dentiste à 15h"},
        {"fr", "dentiste", "2026-12-15 15:00", "dentiste demain à 15h"},
        {"fr", "dentiste", "2026-12-24 09:05", "dentiste le 24 décembre à 9h05"},
        {"fr", "dentiste", "2027-12-14 15:00", "dentiste le 14 décembre 2027 à 15h"},
        {"fr", "dentiste", "2026-12-13 15:00", "dentiste le 13 décembre 2026 à 15h"},
        {"en", "dentist", "2026-12-14 15:00", "dentist at 3pm"},
        {"en", "dentist", "2026-12-15 15:00", "dentist tomorrow at 3pm"},
        {"en", "dentist", "2026-12-15 00:30", "dentist tomorrow at 12:30am"},
        {"en", "dentist", "2027-01-08 12:00", "dentist on January 8 at 12pm"},
        {"en", "dentist", "2028-01-08 09:05", "dentist on January 8, 2028 at 9:05am"},
        {"es", "dentista", "2026-12-14 15:00", "dentista a las 15:00"},
        {"es", "dentista", "2026-12-15 15:00", "dentista mañana a las 15:00"},
        {"es", "dentista", "2026-12-24 00:15", "dentista el 24 de diciembre a las 0:15"},
        {"es", "dentista", "2028-01-08 15:00", "dentista el 8 de enero de 2028 a las 15:00"},
    };
    for (const Cas& c : cas) {
        i18n::definir_langue(c.langue);
        EXPECT_EQ(i18n::texte_modification(rappel_du(c.corps, a_paris(c.due)), maintenant),
                  c.prerempli);
    }
    EXPECT_EQ(i18n::texte_modification(rappel_du("acheter du pain", std::nullopt), maintenant),
              "acheter du pain");
}

// Whatever the hour, the minute and the day, the pre-filled sentence means the same instant
// to the analyser: an edit that changes some words keeps what the others said.
TEST_F(TexteModification, ThePrefilledSentenceReadsBackToTheSameInstantInEveryLanguage) {
    // Keyed by language code and read with at(), so a language added to LANGUES without a body
    // here throws instead of passing unnoticed.
    const std::map<std::string, std::string> corps{
        {"fr", "appeler Marie"}, {"en", "call Mary"}, {"es", "llamar a María"}};
    const char* maintenants[] = {"2026-12-14 10:00", "2026-12-31 23:30", "2027-02-28 00:05"};
    // Hour 2 is left out: Paris changes its clocks between 2 and 3 in the morning, and a date
    // below that fell on such a day would have no single instant, which makes to_sys throw. 0, 12
    // and 23 are edges of the 12-hour clock.
    const int heures[] = {0, 1, 9, 11, 12, 13, 15, 23};
    const int minutes_[] = {0, 5, 30, 59};
    const int jours[] = {0, 1, 2, 6, 20, 45, 200, 364, 365, 400, 800, -1, -30};
    for (const auto& langue : i18n::LANGUES) {
        const std::string code(langue.code);
        i18n::definir_langue(code);
        for (const char* texte_maintenant : maintenants) {
            const core::Instant maintenant = a_paris(texte_maintenant);
            // The day is taken from Paris time, not UTC: 2027-02-28 00:05 in Paris is still
            // February 27 at 23:05 in UTC, and the offsets would start one day early.
            const auto aujourdhui = floor<days>(
                date::make_zoned(date::locate_zone("Europe/Paris"), maintenant).get_local_time());
            for (int jour : jours)
                for (int heure : heures)
                    for (int minute : minutes_) {
                        // Days are added to the local time, so the hour on the clock stays the
                        // same across a change to summer time.
                        const auto local = aujourdhui + days{jour} + hours{heure} + minutes{minute};
                        const core::Instant due = date::locate_zone("Europe/Paris")->to_sys(local);
                        // Today's time alone is read as its next occurrence.
                        if (jour == 0 && due <= maintenant) continue;
                        const std::string texte =
                            i18n::texte_modification(rappel_du(corps.at(code), due), maintenant);
                        const auto lu = core::analyser(texte, maintenant);
                        EXPECT_EQ(lu.body, corps.at(code)) << texte << " at " << texte_maintenant;
                        EXPECT_EQ(lu.due_at, due) << texte << " at " << texte_maintenant;
                    }
        }
    }
}

TEST_F(TexteModification, AnUntouchedDueTimeIsRecognisedOnlyWhenLeftAsItWas) {
    const core::Instant maintenant = a_paris("2026-12-14 10:00");
    const core::Rappel r = rappel_du("appeler Marie", a_paris("2026-12-15 09:05"));
    struct Cas {
        const char* langue;
        std::string soumis;
        std::optional<std::string> corps;
    };
    // The result is the body only when the text ends with the exact due wording for the current
    // language; the words before it may change and their trailing spaces go. Another hour, a
    // missing day, no body, or French wording in an English window gives nullopt.
    const Cas cas[] = {
        {"fr", "appeler Marie demain à 9h05", "appeler Marie"},
        {"en", "appeler Marie tomorrow at 9:05am", "appeler Marie"},
        {"es", "appeler Marie mañana a las 9:05", "appeler Marie"},
        {"fr", "vite appeler Marie  demain à 9h05", "vite appeler Marie"},
        {"fr", "appeler Marie demain à 10h05", std::nullopt},
        {"fr", "appeler Marie à 9h05", std::nullopt},
        {"fr", "appeler Marie", std::nullopt},
        {"fr", "demain à 9h05", std::nullopt},
        {"en", "appeler Marie demain à 9h05", std::nullopt},
    };
    for (const auto& c : cas) {
        i18n::definir_langue(c.langue);
        EXPECT_EQ(i18n::sans_echeance_preremplie(r, c.soumis, maintenant), c.corps)
            << c.langue << " " << c.soumis;
    }
    // No due time means no wording to strip, so even the identical text gives nullopt.
    const core::Rappel note = rappel_du("acheter du pain", std::nullopt);
    EXPECT_EQ(i18n::sans_echeance_preremplie(note, "acheter du pain", maintenant), std::nullopt);
}

}  // namespace
}  // namespace qova::test
