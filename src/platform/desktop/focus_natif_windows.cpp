/*
 * Brings a window to the front and gives it the keyboard focus through Win32; the X11 class only
 * answers false here.
 */
#include <windows.h>

#include "platform/desktop/focus_natif.h"

namespace qova::platform {

BibliothequeX11::~BibliothequeX11() = default;

bool BibliothequeX11::charger() {
    return false;
}

bool BibliothequeX11::donner_focus(void*, unsigned long) {
    return false;
}

bool focus_windows(void* brut) {
    auto fenetre = static_cast<HWND>(brut);
    DWORD cible = GetWindowThreadProcessId(fenetre, nullptr);
    DWORD courant = GetCurrentThreadId();
    BOOL attache = FALSE;
    // SetFocus only reaches windows attached to the calling thread's input queue, so the two
    // queues are joined for the call; a thread cannot be attached to itself.
    if (cible != 0 && cible != courant) attache = AttachThreadInput(courant, cible, TRUE);
    SetForegroundWindow(fenetre);
    SetFocus(fenetre);
    if (attache) AttachThreadInput(courant, cible, FALSE);
    return true;
}

}  // namespace qova::platform
