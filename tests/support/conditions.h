#pragma once

#include <optional>
#include <string>

namespace qova::test {

// A condition a test program needs before any of its tests may run: the reason it is not
// met, or nothing.
using Condition = std::optional<std::string> (*)();

// Registers a condition (from a static initialiser); returns true. The main of the test
// programs checks them all and, when one fails, runs no test and ends in failure with the
// reason, which CTest shows as a failed test, never as a skipped one.
bool exiger(Condition condition);

// The reason of the first condition not met, or nothing.
std::optional<std::string> condition_non_remplie();

}  // namespace qova::test
