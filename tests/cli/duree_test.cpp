#include "app/duree.h"

#include <gtest/gtest.h>

namespace qova::app {
namespace {

using std::chrono::seconds;

struct CasDuree {
    const char* texte;
    long long secondes;
};

class Duree : public ::testing::TestWithParam<CasDuree> {};

TEST_P(Duree, LitLeNombreEtLUnite) {
    EXPECT_EQ(_duree(GetParam().texte), seconds(GetParam().secondes)) << GetParam().texte;
}

INSTANTIATE_TEST_SUITE_P(
    Formes, Duree,
    ::testing::Values(CasDuree{"90s", 90}, CasDuree{"2m", 120}, CasDuree{"1h", 3600},
                      CasDuree{"10", 600}, CasDuree{"5 sec", 5}, CasDuree{"3 minutes", 180},
                      CasDuree{"2 heures", 7200}, CasDuree{"abc", 0},
                      // all digits form one number, ending in a digit means minutes
                      CasDuree{"1h30", 130 * 60},
                      // ends with "s" and not with a minute word: seconds
                      CasDuree{"2 hours", 2}, CasDuree{"  4 MIN  ", 240}, CasDuree{"7 mins", 420},
                      CasDuree{"1 heure", 3600}, CasDuree{"", 0},
                      // a run of digits longer than an int is still one number
                      CasDuree{"80000000h", 80000000LL * 3600},
                      CasDuree{"3000000000s", 3000000000LL},
                      // an absurd run of digits saturates rather than overflowing
                      CasDuree{"99999999999999999999999s", DUREE_MAX.count()},
                      CasDuree{"9999999999h", DUREE_MAX.count()}));

}  // namespace
}  // namespace qova::app
