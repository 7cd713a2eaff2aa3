#pragma once

#include <chrono>
#include <string_view>

namespace qova::app {

// Longer than any due time can be (years 1 to 9999), yet safe to add to any instant.
inline constexpr std::chrono::seconds DUREE_MAX = std::chrono::hours(24LL * 366 * 10000);

// Reads the `--dans` delay of `note`: all the digits form one number; a trailing
// "h"/"heure(s)" means hours, a trailing "s"/"sec" (but not a minute word) seconds,
// anything else minutes. Text without digits gives zero; the result saturates at DUREE_MAX.
std::chrono::seconds _duree(std::string_view texte);

}  // namespace qova::app
