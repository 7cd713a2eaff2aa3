#include "platform/desktop/focus_natif.h"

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

}  // namespace

BibliothequeX11::~BibliothequeX11() = default;

bool BibliothequeX11::charger() {
    if (bibliotheque_) return true;
    if (inutilisable_) return false;
    ++recherches_;
    bibliotheque_.emplace(
        std::initializer_list<const char*>{nom_.c_str()},
        std::initializer_list<const char*>{"XSetInputFocus", "XSync", "XQueryTree", "XFree",
                                           "XSetErrorHandler"});
    if (!bibliotheque_->chargee()) bibliotheque_.reset();
    inutilisable_ = !bibliotheque_;
    return !inutilisable_;
}

// The id Tk reports is its inner window; keyboard focus has to go to the toplevel's wrapper,
// its X parent, or XSetInputFocus has no visible effect.
bool BibliothequeX11::donner_focus(void* ecran, unsigned long id) {
    if (!ecran || !charger()) return false;
    XWindow racine = 0, parent = 0, *enfants = nullptr;
    unsigned n = 0;
    // Tk's error handler would end the process on an error of a connection it does not know.
    auto precedent = bibliotheque_->fonction<FnSetErrorHandler>("XSetErrorHandler")(noter_erreur);
    erreur_x = false;
    if (bibliotheque_->fonction<FnQueryTree>("XQueryTree")(ecran, id, &racine, &parent, &enfants,
                                                           &n) &&
        enfants)
        bibliotheque_->fonction<FnFree>("XFree")(enfants);
    bool ok = false;
    if (!erreur_x && parent) {
        bibliotheque_->fonction<FnSetInputFocus>("XSetInputFocus")(ecran, parent, RevertToParent,
                                                                   CurrentTime);
        bibliotheque_->fonction<FnSync>("XSync")(ecran, 0);
        ok = !erreur_x;
    }
    bibliotheque_->fonction<FnSetErrorHandler>("XSetErrorHandler")(precedent);
    return ok;
}

bool focus_windows(void*) {
    return false;
}

}  // namespace qova::platform
