#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/apercu.h"

namespace qova::core {

// How an English numeric date whose two numbers could both be months is read: "3/2" is
// 2 March month first, 3 February day first.
enum class OrdreDate { mois_jour, jour_mois };

// The order the system's locale writes dates in (nl_langinfo's D_FMT for the LC_TIME of the
// environment): day first when the day comes before the month, month first otherwise and
// where the system has no such format (Windows).
OrdreDate ordre_date_systeme();

// The first explicit date of `reste` («le 14 juillet», "Mar 2nd", «el 14 de julio de 2027»,
// «le 2/3», "on 3/2", «02/03/2027»), cut out of it with its article. Without a year, a date
// already past `aujourdhui` is next year's. Numeric dates are day first, except in an English
// `phrase`, where they are day first when the first number is above 12 and otherwise in
// `ordre` (the system's when absent). An impossible date (31/02) is not read and stays.
// `apercu`: that of `reste` or of a text it was cut from.
std::optional<std::chrono::local_days> lire_date(std::string& reste,
                                                 std::chrono::local_days aujourdhui,
                                                 std::string_view phrase,
                                                 std::optional<OrdreDate> ordre,
                                                 const Apercu& apercu);

}  // namespace qova::core
