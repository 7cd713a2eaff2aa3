#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/apercu.h"

namespace qova::core {

// `texte` with the ways of saying a moment that the analyser's rules do not read written in
// forms they do read, the same moment: clock phrases («8h et quart» → «8h15», "quarter to 8" →
// "7:45", «a las 6 y media» → «a las 6:30»), am or pm after a French clock time («8h10 PM» →
// «8:10pm»), a range of hours or days by its start («de 9h à 11h» → «9h», «du 10 au 22 août» →
// «10 août»), plural weekdays and "every" («tous les jeudis» → «jeudis» read as «jeudi»), set
// phrases for a part of the day («en fin de journée» → «18h»), durations in tenths, months or
// years (as minutes or days from `aujourdhui`) and "now". In English and Spanish, an hour of 1
// to 7 of a clock phrase said without a part of the day is an afternoon one. `apercu`, that of
// `texte`, becomes that of the text returned.
std::string reecrire(std::string_view texte, std::chrono::local_days aujourdhui, Apercu& apercu);

}  // namespace qova::core
