// Sizes are written with the unit and the decimal mark of the window's language.
#include <gtest/gtest.h>

#include "i18n/traduction.h"
#include "support/temp_home.h"
#include "ui/tailles.h"

namespace qova::test {
namespace {

TEST(Tailles, TheUnitAndTheDecimalMarkAreTheLanguages) {
    TempHome home;
    struct Cas {
        const char* langue;
        double go;
        const char* texte;
    };
    const Cas cas[] = {
        {"fr", 1.1, "1,1 Go"}, {"fr", 4, "4 Go"},     {"en", 1.1, "1.1 GB"},
        {"en", 4, "4 GB"},     {"es", 1.2, "1,2 GB"}, {"es", 0.04, "0 GB"},
    };
    for (const Cas& c : cas) {
        i18n::definir_langue(c.langue);
        EXPECT_EQ(ui::taille_go(c.go), c.texte) << c.langue;
    }
    i18n::definir_langue("fr");
}

}  // namespace
}  // namespace qova::test
