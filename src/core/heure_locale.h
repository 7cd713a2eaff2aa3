#pragma once

#include "core/temps.h"

namespace qova::core {

// The local wall-clock time of an instant (TZ honoured).
struct HeureLocale {
    int annee, mois, jour, heure, minute;
    long decalage;  // seconds east of UTC
};
HeureLocale heure_locale(Instant moment);

}  // namespace qova::core
