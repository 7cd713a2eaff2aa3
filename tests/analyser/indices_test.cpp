// The helpers the text pipeline calls around the analyser.
#include <gtest/gtest.h>

#include "analyser/outils.h"

namespace qova::core {
namespace {

using namespace std::chrono;
using test::a_l_heure;
using test::texte_de;

// The hint pattern asks for a word boundary before a word but mostly not after it, so «inviter»
// counts through «in» and «weekend» through «week». «mes» and «mayo» must be whole words, which is
// why «message» and «mayonesa» give false.
TEST(IndiceTemporel, ReconnaitLesMotsDuTempsMemeEnDebutDeMot) {
    // The literal before «demain» is split because d and e are hexadecimal digits and would
    // otherwise extend the \xff escape.
    const std::pair<const char*, bool> cas[] = {
        {"Acheter câble réseau", false},
        {"Acheter du pain", false},
        {"message à Paul", false},
        {"", false},
        {"inviter Paul", true},
        {"envoyer facture", true},
        {"mes courses", true},
        {"ce soir", true},
        {"lundi prochain", true},
        {"le 12/03", true},
        {"en mars", true},
        {"soirée", true},
        {"weekend", true},
        {"APRÈS-MIDI", true},
        {"appeler dans", true},
        {"rdv 9 h", true},
        {"MIÉRCOLES", true},
        {"el 14 de julio", true},
        {"a las 8 de la tarde", true},
        {"comprar mayonesa", false},
        // Noon and midnight, which the analyser reads, in each language.
        {"déjeuner à midi", true},
        {"lunch at noon", true},
        {"comida a mediodía", true},
        {"comida a mediodia", true},
        {"minuit", true},
        {"midnight", true},
        {"a medianoche", true},
        {"\xff\xfe", false},
        {"\xff"
         "demain",
         true},
    };
    for (const auto& [texte, attendu] : cas) {
        EXPECT_EQ(contient_indice_temporel(texte), attendu) << "«" << texte << "»";
    }
}

// The seconds and the quarter second are not zero, so the exact comparisons below fail if the time
// of day is rounded on the way.
class ProchainJour : public ::testing::Test {
  protected:
    // Monday 14 December 2026, 10:00:27.25 wall-clock time.
    const TempsLocal lundi =
        TempsLocal{local_days{2026y / December / 14}} + hours{10} + seconds{27} + milliseconds{250};
};

// The gap runs from 1 to 7 and is never 0: on a Monday, «lundi» means a week later, 21 December.
TEST_F(ProchainJour, AvanceDeUnASeptJoursEnGardantLHeure) {
    const std::pair<const char*, int> cas[] = {
        {"mardi", 1},  {"Wednesday", 2}, {"miercoles", 2}, {"MIÉRCOLES", 2},
        {"jeudi", 3},  {"viernes", 4},   {"sábado", 5},    {"sabado", 5},
        {"Sunday", 6}, {"lundi", 7},     {"monday", 7},    {"LUNES", 7},
    };
    for (const auto& [mot, ecart] : cas) {
        EXPECT_EQ(_prochain_jour(lundi, mot, false), lundi + days{ecart}) << mot;
        // The last argument says that «prochain» was there, and it changes nothing: from Monday
        // 14, «mardi prochain» is still the 15th, not the 22nd.
        EXPECT_EQ(_prochain_jour(lundi, mot, true), lundi + days{ecart}) << mot << " prochain";
    }
}

// The whole word must be a weekday name: one extra letter, as in «lundis», throws instead of
// falling back to some default day.
TEST_F(ProchainJour, RefuseUnMotQuiNeNommeAucunJour) {
    EXPECT_THROW(_prochain_jour(lundi, "lundis", false), std::invalid_argument);
    EXPECT_THROW(_prochain_jour(lundi, "demain", false), std::invalid_argument);
}

class Rattrapage : public ::testing::Test {
  protected:
    // Must stay declared before vendredi_13h, whose initialiser reads it: members are initialised
    // in declaration order.
    const date::time_zone* paris = date::locate_zone("Europe/Paris");
    const Instant vendredi_13h = a_l_heure(paris, "2026-12-18 13:00");
};

// One minute late is kept and three minutes late is moved, so the tolerance lies between the two.
// A missing due time stays missing.
TEST_F(Rattrapage, GardeUnPasseRecentEtAvanceUnPasseAncien) {
    const Instant maintenant = vendredi_13h;
    EXPECT_EQ(rattraper_le_passe(std::nullopt, "à 9h", maintenant), std::nullopt);
    EXPECT_EQ(rattraper_le_passe(maintenant - minutes{1}, "à 9h", maintenant),
              maintenant - minutes{1});
    // A future time is returned as it is, even when the text names a weekday.
    EXPECT_EQ(rattraper_le_passe(maintenant + hours{5}, "lundi", maintenant),
              maintenant + hours{5});
    EXPECT_EQ(rattraper_le_passe(maintenant - minutes{3}, "à 9h", maintenant),
              maintenant - minutes{3} + days{1});
    // A weekday name in the text makes the step seven days instead of one.
    EXPECT_EQ(rattraper_le_passe(maintenant - minutes{3}, "le lundi", maintenant),
              maintenant - minutes{3} + days{7});
    // Exactly on now is not later than now: one more step.
    EXPECT_EQ(rattraper_le_passe(maintenant - days{2}, "", maintenant), maintenant + days{1});
    // After 400 steps of a day the time is one second before now. That is within the tolerance,
    // yet stepping goes on until the result is later than now, hence the 401st step.
    EXPECT_EQ(rattraper_le_passe(maintenant - days{400} - seconds{1}, "", maintenant),
              maintenant + days{1} - seconds{1});
}

TEST_F(Rattrapage, SuitLesExemplesDuMatinPasse) {
    const auto vendredi_9h = a_l_heure(paris, "2026-12-18 09:00");
    // 09:00 is four hours past at 13:00, and «vendredi» makes the step a week: 18 December becomes
    // the 25th.
    EXPECT_EQ(texte_de(rattraper_le_passe(vendredi_9h, "Réunion vendredi 9h", vendredi_13h)),
              texte_de(a_l_heure(paris, "2026-12-25 09:00")));
    EXPECT_EQ(texte_de(rattraper_le_passe(vendredi_9h, "à 9h", vendredi_13h)),
              texte_de(a_l_heure(paris, "2026-12-19 09:00")));
    // «lundis» is no weekday name: the step stays one day.
    EXPECT_EQ(texte_de(rattraper_le_passe(vendredi_9h, "les lundis 9h", vendredi_13h)),
              texte_de(a_l_heure(paris, "2026-12-19 09:00")));
}

}  // namespace
}  // namespace qova::core
