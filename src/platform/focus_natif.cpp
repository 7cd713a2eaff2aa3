#ifndef _WIN32

#include "platform/focus_natif.h"

#include <dlfcn.h>

namespace qova::platform {
namespace {

// The few Xlib declarations used, so that X11 stays optional at run time.
struct XErrorEventMin;
using Display = void;
using XWindow = unsigned long;
using FnSetInputFocus = int (*)(Display*, XWindow, int, unsigned long);
using FnSync = int (*)(Display*, int);
using FnQueryTree = int (*)(Display*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*);
using FnFree = int (*)(void*);
using GestionErreur = int (*)(Display*, XErrorEventMin*);
using FnSetErrorHandler = GestionErreur (*)(GestionErreur);

constexpr int RevertToParent = 2;
constexpr unsigned long CurrentTime = 0;

bool erreur_x = false;
int noter_erreur(Display*, XErrorEventMin*) {
    erreur_x = true;
    return 0;
}

template <typename Fn>
Fn symbole(void* poignee, const char* nom) {
    return reinterpret_cast<Fn>(dlsym(poignee, nom));
}

}  // namespace

BibliothequeX11::~BibliothequeX11() {
    if (poignee_) dlclose(poignee_);
}

bool BibliothequeX11::charger() {
    if (poignee_) return true;
    if (inutilisable_) return false;
    ++recherches_;
    poignee_ = dlopen(nom_.c_str(), RTLD_NOW | RTLD_LOCAL);
    for (const char* nom : {"XSetInputFocus", "XSync", "XQueryTree", "XFree", "XSetErrorHandler"})
        if (poignee_ && !dlsym(poignee_, nom)) {
            dlclose(poignee_);
            poignee_ = nullptr;
        }
    inutilisable_ = poignee_ == nullptr;
    return !inutilisable_;
}

// The id Tk reports is its inner window; keyboard focus has to go to the toplevel's wrapper,
// its X parent, or XSetInputFocus has no visible effect.
bool BibliothequeX11::donner_focus(void* ecran, unsigned long id) {
    if (!ecran || !charger()) return false;
    XWindow racine = 0, parent = 0, *enfants = nullptr;
    unsigned n = 0;
    // Tk's error handler would end the process on an error of a connection it does not know.
    auto precedent = symbole<FnSetErrorHandler>(poignee_, "XSetErrorHandler")(noter_erreur);
    erreur_x = false;
    if (symbole<FnQueryTree>(poignee_, "XQueryTree")(ecran, id, &racine, &parent, &enfants, &n) &&
        enfants)
        symbole<FnFree>(poignee_, "XFree")(enfants);
    bool ok = false;
    if (!erreur_x && parent) {
        symbole<FnSetInputFocus>(poignee_, "XSetInputFocus")(ecran, parent, RevertToParent,
                                                             CurrentTime);
        symbole<FnSync>(poignee_, "XSync")(ecran, 0);
        ok = !erreur_x;
    }
    symbole<FnSetErrorHandler>(poignee_, "XSetErrorHandler")(precedent);
    return ok;
}

bool focus_windows(void*) {
    return false;
}

}  // namespace qova::platform

#endif
