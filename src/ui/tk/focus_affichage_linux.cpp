#include "ui/tk/focus_affichage.h"

#include <cstring>

#include <tk.h>

#include <tkInt.h>

namespace qova::ui::tk {

namespace {

// Called by Tk_HandleEvent for every event first, the DestroyNotify that Tk_DestroyWindow sends
// each window before it frees it included. Never consumes the event.
int oublier_fenetre_detruite(ClientData, XEvent* evenement) {
    if (evenement->type != DestroyNotify) return 0;
    auto* fenetre = reinterpret_cast<TkWindow*>(
        Tk_IdToWindow(evenement->xany.display, evenement->xdestroywindow.window));
    if (fenetre && fenetre->dispPtr && fenetre->dispPtr->focusPtr == fenetre)
        fenetre->dispPtr->focusPtr = nullptr;
    return 0;
}

}  // namespace

bool proteger_focus_affichage(Tcl_Interp* interp) {
    const char* version = Tcl_GetVar(interp, "tk_patchLevel", TCL_GLOBAL_ONLY);
    if (!version || std::strcmp(version, TK_PATCH_LEVEL) != 0) return false;
    Tk_CreateGenericHandler(oublier_fenetre_detruite, interp);
    return true;
}

void retirer_protection_focus(Tcl_Interp* interp) {
    Tk_DeleteGenericHandler(oublier_fenetre_detruite, interp);
}

}  // namespace qova::ui::tk
