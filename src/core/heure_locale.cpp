/*
 * Converts an instant to local calendar fields and UTC offset.
 */
#include "core/heure_locale.h"

#include <ctime>

namespace qova::core {

using namespace std::chrono;

HeureLocale heure_locale(Instant moment) {
    std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(moment));
    std::tm tm{};
    localtime_r(&t, &tm);
    // `tm` counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_gmtoff};
}

}  // namespace qova::core
