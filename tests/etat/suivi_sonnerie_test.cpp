#include "core/suivi_sonnerie.h"

#include <gtest/gtest.h>

namespace qova::core {
namespace {

Rappel sonne(const std::string& id, std::optional<std::int64_t> version = std::nullopt) {
    return Rappel(ChampsRappel{
        .body = "à faire", .status = Statut::active, .remote_version = version, .id = id});
}

// Each refresh's list, the ids that arrive (in list order) and those that leave.
TEST(SuiviSonnerie, TellsWhichRemindersArriveAndWhichLeave) {
    struct Cas {
        std::vector<Rappel> sonnent;
        std::vector<std::string> arrives, partis;
    } refreshes[] = {
        {{sonne("a"), sonne("b")}, {"a", "b"}, {}},
        {{sonne("a"), sonne("b")}, {}, {}},
        {{sonne("b")}, {}, {"a"}},
        {{sonne("c"), sonne("b")}, {"c"}, {}},
        {{}, {}, {"b", "c"}},
        // Left, then rings again (a snooze): it arrives again.
        {{sonne("b")}, {"b"}, {}},
        {{sonne("b"), sonne("m", 3)}, {"m"}, {}},
        // A new remote version is a new arrival, and the former one has left.
        {{sonne("b"), sonne("m", 4)}, {"m"}, {"m"}},
        {{sonne("b", 1), sonne("m", 4)}, {"b"}, {"b"}},
    };
    SuiviSonnerie suivi;
    int n = 0;
    for (const Cas& cas : refreshes) {
        SCOPED_TRACE(n++);
        const ChangementSonnerie changement = suivi.comparer(cas.sonnent);
        std::vector<std::string> arrives;
        for (std::size_t i : changement.arrives) arrives.push_back(cas.sonnent.at(i).id);
        EXPECT_EQ(arrives, cas.arrives);
        EXPECT_EQ(changement.partis, cas.partis);
        EXPECT_EQ(changement.nouveau(), !cas.arrives.empty());
    }
}

}  // namespace
}  // namespace qova::core
