/*
 * Scans the locale's date format for its first day and month fields and compares their positions.
 */
#include "core/dates.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

namespace qova::core {

OrdreDate ordre_date_systeme() {
    const locale_t lieu = newlocale(LC_TIME_MASK, "", locale_t{});
    // The text may belong to `lieu`, so the locale is freed only after the scan.
    const std::string_view format =
        lieu != locale_t{} ? nl_langinfo_l(D_FMT, lieu) : nl_langinfo(D_FMT);
    std::size_t j = std::string_view::npos, m = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        if ((format[i + 1] == 'd' || format[i + 1] == 'e') && j == std::string_view::npos) j = i;
        if (format[i + 1] == 'm' && m == std::string_view::npos) m = i;
    }
    // "%d/%m/%Y" gives j = 0 and m = 3, so day first; a missing field gives month first.
    const OrdreDate ordre = j != std::string_view::npos && m != std::string_view::npos && j < m
                                ? OrdreDate::jour_mois
                                : OrdreDate::mois_jour;
    if (lieu != locale_t{}) freelocale(lieu);
    return ordre;
}

}  // namespace qova::core
