#ifndef _WIN32

#include "platform/sonnerie.h"

#include <canberra.h>

#include <string>

#include "core/branding.h"
#include "platform/journal.h"

namespace qova::platform {
namespace {

auto log() {
    return journal("pinlet.alertes");
}

// One context for the whole process, never destroyed: destroying one while a sound still plays
// unloads the output driver under the thread that plays it. Null when none can be made.
ca_context* contexte() {
    static ca_context* const partage = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        const std::string nom(core::PRODUCT_NAME), id(core::PRODUCT_ID);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, nom.c_str(), CA_PROP_APPLICATION_ID,
                                id.c_str(), nullptr);
        return c;
    }();
    return partage;
}

int jouer(ca_context* c, const char* evenement) {
    return ca_context_play(c, 0, CA_PROP_EVENT_ID, evenement, CA_PROP_MEDIA_ROLE, "alarm", nullptr);
}

}  // namespace

bool Sonnerie::sonner() {
    ca_context* c = contexte();
    int resultat = c ? jouer(c, "alarm-clock-elapsed") : CA_ERROR_NOTAVAILABLE;
    if (resultat == CA_ERROR_NOTFOUND) resultat = jouer(c, "bell");
    if (resultat == CA_SUCCESS) return true;
    if (!echec_signale_) {
        echec_signale_ = true;
        log()->info("son d'alarme indisponible : {}", ca_strerror(resultat));
    }
    return false;
}

}  // namespace qova::platform

#endif
