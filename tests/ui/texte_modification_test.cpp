// The text pre-filled for an edit, and whether a submitted text left its time untouched.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "i18n/traduction.h"
#include "support/temp_home.h"
#include "ui/texte_modification.h"

namespace qova::test {
namespace {

core::Rappel rappel_du(const std::string& corps, std::optional<std::string> echeance) {
    core::ChampsRappel c;
    c.id = "loc_1";
    c.body = corps;
    c.status = core::Statut::scheduled;
    if (echeance)
        c.due_at = std::move(echeance);
    else
        c.kind = core::Nature::voro;
    return core::Rappel(c);
}

TEST(TexteModification, TheTimeOfDayIsRecognisedOnlyWhenLeftAsItWas) {
    TempHome home;
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    // 08:05 UTC is 09:05 in Paris in December.
    const core::Rappel r = rappel_du("appeler Marie", "2026-12-24T08:05:00Z");
    struct Cas {
        const char* langue;
        std::string prerempli, soumis;
        std::optional<std::string> corps;
    };
    const Cas cas[] = {
        {"fr", "appeler Marie à 09h05", "appeler Marie à 09h05", "appeler Marie"},
        {"en", "appeler Marie at 09h05", "appeler Marie at 09h05", "appeler Marie"},
        {"es", "appeler Marie a las 09h05", "appeler Marie a las 09h05", "appeler Marie"},
        {"fr", "appeler Marie à 09h05", "vite appeler Marie  à 09h05", "vite appeler Marie"},
        {"fr", "appeler Marie à 09h05", "appeler Marie à 10h05", std::nullopt},
        {"fr", "appeler Marie à 09h05", "appeler Marie", std::nullopt},
        {"fr", "appeler Marie à 09h05", "à 09h05", std::nullopt},
        {"en", "appeler Marie at 09h05", "appeler Marie à 09h05", std::nullopt},
    };
    for (const auto& c : cas) {
        i18n::definir_langue(c.langue);
        EXPECT_EQ(ui::texte_modification(r), c.prerempli) << c.langue;
        EXPECT_EQ(ui::sans_heure_preremplie(r, c.soumis), c.corps) << c.langue << " " << c.soumis;
    }
    i18n::definir_langue("fr");
    const core::Rappel note = rappel_du("acheter du pain", std::nullopt);
    EXPECT_EQ(ui::texte_modification(note), "acheter du pain");
    EXPECT_EQ(ui::sans_heure_preremplie(note, "acheter du pain"), std::nullopt);
}

}  // namespace
}  // namespace qova::test
