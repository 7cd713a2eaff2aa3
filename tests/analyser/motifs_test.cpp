// The clock-time patterns are written to run in linear time; they must still match exactly
// what the quoted forms match (the bare form with its am/pm after ":MM"), groups included.
#include <gtest/gtest.h>

#include <random>

#include "core/motif.h"
#include "core/motifs_temps.h"

namespace qova::core {
namespace {

const char* const HEURE_CITEE =
    R"(\b(?:à|a|vers|at|around|a las|a la)\s*(\d{1,2})\s*(?:[h:]\s*(\d{2})?)?\s*(am|pm|h)?\b)";
const char* const HEURE_NUE_CITEE =
    R"(\b(\d{1,2})\s*(?:h\s*(\d{2})?|:(\d{2})(?:\s*(am|pm))?|\s*(am|pm))\b)";

// Every successive match, as the text of each group (unset groups marked).
std::vector<std::string> releve(const Motif& motif, const std::string& texte) {
    std::vector<std::string> sortie;
    std::size_t depuis = 0;
    while (auto c = motif.chercher(texte, depuis)) {
        for (std::size_t g = 0; g < 6; ++g) {
            sortie.push_back(c->present(g) ? std::string(c->groupe(texte, g)) : "<absent>");
        }
        if (c->fin() == c->debut()) break;
        depuis = c->fin();
    }
    return sortie;
}

TEST(MotifsHeure, TrouventCeQueTrouventLesFormesCitees) {
    const Motif heure_citee(HEURE_CITEE), heure_nue_citee(HEURE_NUE_CITEE);
    const Motif heure(HEURE), heure_nue(HEURE_NUE);
    const std::string morceaux[] = {"à",  "a",  "A las",  "at", "vers", "9",  "15", "7",      "00",
                                    "30", "5",  "h",      "H",  ":",    "am", "pm", "PM",     " ",
                                    "  ", "\t", "\u00a0", ",",  ".",    "x",  "é",  "demain", "la"};
    std::mt19937 alea(1214);
    for (int essai = 0; essai < 20000; ++essai) {
        std::string texte;
        const int n = 1 + static_cast<int>(alea() % 10);
        for (int i = 0; i < n; ++i) texte += morceaux[alea() % std::size(morceaux)];
        ASSERT_EQ(releve(heure, texte), releve(heure_citee, texte)) << "«" << texte << "»";
        ASSERT_EQ(releve(heure_nue, texte), releve(heure_nue_citee, texte)) << "«" << texte << "»";
    }
}

}  // namespace
}  // namespace qova::core
