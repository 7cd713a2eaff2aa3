/*
 * Feeds failure counts 1 to 1000 to rapport_panne, which must answer premiere once, then rappel at
 * widening gaps: 10, 60, then steps of 300.
 */
#include "app/panne_tick.h"

#include <gtest/gtest.h>

namespace qova::app {
namespace {

TEST(RapportPanne, AThousandFailuresInARowReportSixTimes) {
    std::vector<int> rappels;
    int premieres = 0;
    for (int n = 1; n <= 1000; ++n) {
        const RapportPanne r = rapport_panne(n);
        if (r == RapportPanne::premiere) ++premieres;
        if (r == RapportPanne::rappel) rappels.push_back(n);
    }
    EXPECT_EQ(premieres, 1);
    EXPECT_EQ(rappels, (std::vector<int>{10, 60, 300, 600, 900}));
}

}  // namespace
}  // namespace qova::app
