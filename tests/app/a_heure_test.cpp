#include <date/tz.h>
#include <gtest/gtest.h>

#include "core/analyseur.h"
#include "i18n/traduction.h"

namespace qova {
namespace {

using namespace std::chrono;

// An edited reminder is put back in the input box as its body followed by the "at" text of the
// interface language; submitting it again must give the same time of day.
TEST(AHeureTest, TheAtTimeTextReadsBackAsTheSameTimeInEveryLanguage) {
    const auto* paris = date::locate_zone("Europe/Paris");
    const core::Instant maintenant = sys_days{2026y / December / 15} + 6h;  // 07:00 in Paris
    const std::map<std::string, std::string> corps = {
        {"fr", "appeler Jean"}, {"en", "call John"}, {"es", "llamar a Juan"}};

    i18n::Traductions tr(i18n::dossier_traductions());
    for (const auto& langue : i18n::LANGUES) {
        const std::string code(langue.code);
        tr.definir_langue(code);
        for (const std::string heure : {"09h05", "18h30", "00h15"}) {
            const std::string phrase =
                corps.at(code) + " " + tr.t("voro.a_heure", {{"heure", heure}});
            auto analyse = core::analyser(phrase, maintenant, paris);
            ASSERT_TRUE(analyse.due_at) << phrase;
            auto local = date::make_zoned(paris, *analyse.due_at).get_local_time();
            auto jour = floor<days>(local);
            hh_mm_ss lue(floor<minutes>(local - jour));
            EXPECT_EQ(lue.hours().count(), std::stoi(heure.substr(0, 2))) << phrase;
            EXPECT_EQ(lue.minutes().count(), std::stoi(heure.substr(3, 2))) << phrase;
            EXPECT_EQ(analyse.body, corps.at(code)) << phrase;
        }
    }
}

}  // namespace
}  // namespace qova
