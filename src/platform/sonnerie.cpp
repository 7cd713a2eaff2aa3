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

int jouer(ca_context* contexte, const char* evenement) {
    return ca_context_play(contexte, 0, CA_PROP_EVENT_ID, evenement, CA_PROP_MEDIA_ROLE, "alarm",
                           nullptr);
}

}  // namespace

Sonnerie::Sonnerie() {
    ca_context* contexte = nullptr;
    if (ca_context_create(&contexte) != CA_SUCCESS) return;
    const std::string nom(core::PRODUCT_NAME), id(core::PRODUCT_ID);
    ca_context_change_props(contexte, CA_PROP_APPLICATION_NAME, nom.c_str(), CA_PROP_APPLICATION_ID,
                            id.c_str(), nullptr);
    contexte_ = contexte;
}

Sonnerie::~Sonnerie() {
    if (contexte_) ca_context_destroy(contexte_);
}

bool Sonnerie::sonner() {
    int resultat = contexte_ ? jouer(contexte_, "alarm-clock-elapsed") : CA_ERROR_NOTAVAILABLE;
    if (resultat == CA_ERROR_NOTFOUND) resultat = jouer(contexte_, "bell");
    if (resultat == CA_SUCCESS) return true;
    if (!echec_signale_) {
        echec_signale_ = true;
        log()->info("son d'alarme indisponible : {}", ca_strerror(resultat));
    }
    return false;
}

}  // namespace qova::platform

#endif
