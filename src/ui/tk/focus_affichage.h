#pragma once

struct Tcl_Interp;

namespace qova::ui::tk {

// Tk remembers, per display and for the whole process, the window that holds the keyboard
// focus. When the pointer leaves a window that took the focus implicitly (the pointer entered it
// while the X focus was the pointer root, as with no window manager or over an undecorated
// window), Tk 8.6 forgets the focus for the application but keeps that record; once the
// window is destroyed the record points at freed memory, and the next `focus -force` on the
// display, in this interpreter or a later one, reads through it (a crash in TkSetFocusWin).
// A handler of each interpreter clears the record when its window is destroyed, however it is
// destroyed (our code, a Tk dialog's own script, the window manager's close button). Only on
// X11 and only with the Tk release this was built against, whose private layout it reads;
// whether it is installed. To be removed after the interpreter's windows are destroyed.
bool proteger_focus_affichage(Tcl_Interp* interp);
void retirer_protection_focus(Tcl_Interp* interp);

}  // namespace qova::ui::tk
