/*
 * Answers month first at every call, without asking the system.
 */
#include "core/dates.h"

namespace qova::core {

OrdreDate ordre_date_systeme() {
    return OrdreDate::mois_jour;
}

}  // namespace qova::core
