/*
 * Keeps the registered conditions and reports the first unmet one, in registration order.
 */
#include "support/conditions.h"

#include <vector>

namespace qova::test {
namespace {

// Built on first call, so static initialisers in other files may register in any order.
std::vector<Condition>& conditions() {
    static std::vector<Condition> toutes;
    return toutes;
}

}  // namespace

bool exiger(Condition condition) {
    conditions().push_back(condition);
    return true;
}

std::optional<std::string> condition_non_remplie() {
    for (Condition condition : conditions())
        if (auto raison = condition()) return raison;
    return std::nullopt;
}

}  // namespace qova::test
