#include "platform/desktop/sonnerie.h"

#include <canberra.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/branding.h"
#include "platform/processes/bibliotheque_differee.h"
#include "platform/system/journal.h"

namespace qova::platform {
namespace {

auto log() {
    return journal("pinlet.alertes");
}

// The sound library, opened at the first alarm: most sessions ring nothing.
struct Canberra {
    decltype(&ca_context_create) context_create;
    decltype(&ca_context_change_props) context_change_props;
    decltype(&ca_context_play) context_play;
    decltype(&ca_strerror) strerror;
};

const Canberra& canberra() {
    static const Canberra table = [] {
        static BibliothequeDifferee bib(QOVA_SONAME_CANBERRA);
        return Canberra{
            .context_create = QOVA_FONCTION_DIFFEREE(bib, ca_context_create),
            .context_change_props = QOVA_FONCTION_DIFFEREE(bib, ca_context_change_props),
            .context_play = QOVA_FONCTION_DIFFEREE(bib, ca_context_play),
            .strerror = QOVA_FONCTION_DIFFEREE(bib, ca_strerror),
        };
    }();
    return table;
}

// One context for the whole process, never destroyed: destroying one while a sound still plays
// unloads the output driver under the thread that plays it. Null when none can be made.
ca_context* contexte() {
    static ca_context* const partage = [] {
        ca_context* c = nullptr;
        if (canberra().context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        const std::string nom(core::PRODUCT_NAME), id(core::PRODUCT_ID);
        canberra().context_change_props(c, CA_PROP_APPLICATION_NAME, nom.c_str(),
                                        CA_PROP_APPLICATION_ID, id.c_str(), nullptr);
        return c;
    }();
    return partage;
}

int jouer(ca_context* c, const char* evenement) {
    return canberra().context_play(c, 0, CA_PROP_EVENT_ID, evenement, CA_PROP_MEDIA_ROLE, "alarm",
                                   nullptr);
}

}  // namespace

bool Sonnerie::sonner() {
    const auto signaler = [this](std::string_view raison) {
        if (echec_signale_) return;
        echec_signale_ = true;
        log()->info("son d'alarme indisponible : {}", raison);
    };
    try {
        ca_context* c = contexte();
        int resultat = c ? jouer(c, "alarm-clock-elapsed") : CA_ERROR_NOTAVAILABLE;
        if (resultat == CA_ERROR_NOTFOUND) resultat = jouer(c, "bell");
        if (resultat == CA_SUCCESS) return true;
        signaler(canberra().strerror(resultat));
    } catch (const std::runtime_error& e) {
        // The sound library is not installed.
        signaler(e.what());
    }
    return false;
}

}  // namespace qova::platform
