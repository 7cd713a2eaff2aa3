#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/apercu.h"

namespace qova::core {

// The day a span or an ordinal of `reste` stands for, cut out of it with its words, each kind
// read as one day: the week-end its Saturday (today when it has begun), next week its Monday,
// a weekday of next week that day, the end of the week its Friday, the end of the month its last
// day, "the last Friday of the month" or «le premier mardi de février» that day (the next one
// not yet past), and a day of the month said as an ordinal ("the 2nd", «le 1er», «el día 5»,
// or «le 2» when `partie_dite`, a part of the day having been said with it) the next such day
// not yet past. Absent when `reste` says none of them. `apercu`: that of `reste` or of a text
// it was cut from.
std::optional<std::chrono::local_days> lire_periode(std::string& reste,
                                                    std::chrono::local_days aujourdhui,
                                                    bool partie_dite, const Apercu& apercu);

}  // namespace qova::core
