#include "ui/focus.h"

#include <cstdint>
#include <cstdlib>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "platform/journal.h"

namespace qova::ui {
namespace {

#ifndef _WIN32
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

#endif

bool est_x11(const tk::Widget& fenetre) {
#ifdef __linux__
    return fenetre.interpreteur().x11();
#else
    (void)fenetre;
    return false;
#endif
}

void focus_natif(const tk::Widget& fenetre) {
    auto& tk = fenetre.interpreteur();
#ifdef _WIN32
    auto poignee = std::strtoull(tk.eval({"wm", "frame", fenetre.chemin()}).c_str(), nullptr, 0);
    focus_windows(reinterpret_cast<void*>(static_cast<std::uintptr_t>(poignee)));
#else
    void* ecran = tk.affichage_x11();
    if (!ecran) return;
    auto id = std::strtoul(tk.eval({"winfo", "id", fenetre.chemin()}).c_str(), nullptr, 0);
    BibliothequeX11::systeme().donner_focus(ecran, id);
#endif
}

}  // namespace

std::string appliquer_sans_decoration(const tk::Widget& fenetre, const std::string& mode) {
    auto& tk = fenetre.interpreteur();
    if ((mode == MODE_AUTO || mode == MODE_SPLASH) && est_x11(fenetre)) {
        try {
            tk.eval({"wm", "attributes", fenetre.chemin(), "-type", "splash"});
            return MODE_SPLASH;
        } catch (const tk::ErreurTk& e) {
            platform::journal("pinlet.focus")
                ->warn("mode splash indisponible ({}) : repli sur overrideredirect", e.what());
        }
    }
    tk.eval({"wm", "overrideredirect", fenetre.chemin(), 1});
    return MODE_OVERRIDE;
}

void donner_focus(const tk::Widget& widget, const std::optional<tk::Widget>& donnee) noexcept {
    auto& tk = widget.interpreteur();
    tk::Widget fenetre;
    try {
        fenetre =
            donnee ? *donnee : tk::Widget(tk, tk.eval({"winfo", "toplevel", widget.chemin()}));
        if (fenetre.winfo("viewable") != 1) return;
    } catch (...) {
        return;
    }
    try {
        focus_natif(fenetre);
    } catch (const std::exception& e) {
        platform::journal("pinlet.focus")->debug("focus natif indisponible\n{}", e.what());
    }
    if (!tk.essayer({"focus", "-force", widget.chemin()})) tk.essayer({"focus", widget.chemin()});
}

BibliothequeX11& BibliothequeX11::systeme() {
    static BibliothequeX11 bibliotheque;
    return bibliotheque;
}

#ifdef _WIN32
BibliothequeX11::~BibliothequeX11() = default;
bool BibliothequeX11::charger() {
    return false;
}
bool BibliothequeX11::donner_focus(void*, unsigned long) {
    return false;
}
#else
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
#endif

#ifdef _WIN32
}  // namespace qova::ui
#include <windows.h>
namespace qova::ui {

bool focus_windows(void* brut) {
    auto fenetre = static_cast<HWND>(brut);
    DWORD cible = GetWindowThreadProcessId(fenetre, nullptr);
    DWORD courant = GetCurrentThreadId();
    BOOL attache = FALSE;
    if (cible != 0 && cible != courant) attache = AttachThreadInput(courant, cible, TRUE);
    SetForegroundWindow(fenetre);
    SetFocus(fenetre);
    if (attache) AttachThreadInput(courant, cible, FALSE);
    return true;
}
#endif

}  // namespace qova::ui
