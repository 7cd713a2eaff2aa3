#pragma once

#include <chrono>
#include <string_view>

namespace qova::app {

// Reads the `--dans` delay of `note`: all the digits form one number; a trailing
// "h"/"heure(s)" means hours, a trailing "s"/"sec" (but not a minute word) seconds,
// anything else minutes. Text without digits gives zero.
std::chrono::seconds _duree(std::string_view texte);

}  // namespace qova::app
