#include "platform/processes/bibliotheque.h"

#include <gtest/gtest.h>

namespace qova::platform {
namespace {

using Recherche = Bibliotheque::Recherche;

// A library is usable only with every symbol the caller asked for; otherwise it reads as
// absent and says why.
TEST(Bibliotheque, LoadedOnlyWithEverySymbolAskedFor) {
    const Bibliotheque math({"libm.so.6"}, {"cos", "sqrt"});
    ASSERT_TRUE(math.chargee()) << math.erreur();
    EXPECT_TRUE(math.erreur().empty());
    EXPECT_EQ(math.fonction<double (*)(double)>("sqrt")(16.0), 4.0);
    EXPECT_EQ(math.symbole("qova_absent"), nullptr);

    const Bibliotheque autre_facture({"libm.so.6"}, {"cos", "qova_absent"});
    EXPECT_FALSE(autre_facture.chargee());
    EXPECT_NE(autre_facture.erreur().find("qova_absent"), std::string::npos);
    EXPECT_EQ(autre_facture.symbole("cos"), nullptr);

    const Bibliotheque introuvable({"libqova-absente.so.1", "libqova-absente.so"}, {});
    EXPECT_FALSE(introuvable.chargee());
    EXPECT_NE(introuvable.erreur().find("libqova-absente"), std::string::npos);
}

// The program's own copy beside it is found first; the system's search alone does not reach
// it (the build puts libvosk beside the tests, not on the system's path).
TEST(Bibliotheque, ThePrivateFolderIsSearchedOnlyWhenAsked) {
    const Bibliotheque privee({"libvosk.so"}, {"vosk_model_new"}, Recherche::dossier_prive_d_abord);
    EXPECT_TRUE(privee.chargee()) << privee.erreur();
    const Bibliotheque systeme({"libvosk.so"}, {"vosk_model_new"}, Recherche::systeme);
    EXPECT_FALSE(systeme.chargee());
}

}  // namespace
}  // namespace qova::platform
