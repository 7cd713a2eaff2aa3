/*
 * Carries functions from other threads to the user-interface thread as Tcl events. Each event owns
 * its action and a shared reference to the Poste, so the Poste outlives its queue entries. Tcl
 * hands the event to traiter, which runs the action if the Poste is still alive and then frees
 * both. Shutdown clears the flag before sweeping the queue.
 */
#include "ui/tk/poste.h"

#include <exception>

#include <tcl.h>

#include "ui/tk/conversion.h"

namespace qova::ui::tk {
namespace {

// Tcl frees the event block itself; the C++ parts it points to are ours to free.
struct EvenementPoste {
    // Must stay first: the callbacks cast the Tcl_Event pointer back to the whole block.
    Tcl_Event entete;
    std::function<void()>* action;
    std::shared_ptr<Poste>* poste;
};

void liberer(EvenementPoste* evenement) {
    delete evenement->action;
    delete evenement->poste;
}

int traiter(Tcl_Event* brut, int /*drapeaux*/) {
    auto* evenement = reinterpret_cast<EvenementPoste*>(brut);
    // The lock is released again before the action runs, so an action may itself post.
    if ((*evenement->poste)->vivant()) (*evenement->poste)->executer(*evenement->action);
    liberer(evenement);
    // One means handled, and Tcl then frees the block; zero would keep it queued with its payload
    // already deleted.
    return 1;
}

int filtre_postes(Tcl_Event* brut, ClientData) {
    if (brut->proc != traiter) return 0;
    liberer(reinterpret_cast<EvenementPoste*>(brut));
    return 1;
}

}  // namespace

bool Poste::poster(std::function<void()> action) {
    // Held until the event is queued: a post either sees the cleared flag or is in the queue
    // before eteindre sweeps it.
    std::lock_guard garde(verrou_);
    if (!vivant_) return false;
    auto* evenement =
        static_cast<EvenementPoste*>(static_cast<void*>(Tcl_Alloc(sizeof(EvenementPoste))));
    evenement->entete.proc = traiter;
    evenement->entete.nextPtr = nullptr;
    evenement->action = new std::function<void()>(std::move(action));
    evenement->poste = new std::shared_ptr<Poste>(shared_from_this());
    Tcl_ThreadQueueEvent(fil_, &evenement->entete, TCL_QUEUE_TAIL);
    // Wakes the target thread, which may be asleep waiting for events.
    Tcl_ThreadAlert(fil_);
    return true;
}

bool Poste::vivant() const {
    std::lock_guard garde(verrou_);
    return vivant_;
}

void Poste::eteindre() {
    {
        std::lock_guard garde(verrou_);
        vivant_ = false;
    }
    // Events already queued on this (the user-interface) thread are dropped with their payload.
    Tcl_DeleteEvents(filtre_postes, nullptr);
}

void Poste::executer(std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Tcl_SetObjResult(interp_, detail::vers_obj(std::string_view(e.what())));
        Tcl_BackgroundException(interp_, TCL_ERROR);
    }
}

}  // namespace qova::ui::tk
