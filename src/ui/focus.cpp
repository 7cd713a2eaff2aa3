/*
 * Strips the title bar from a top-level window and gives its widgets the keyboard focus, with one
 * path for X11 and another for the rest. Focus goes in two steps: the system is asked to focus the
 * window, then Tk is told which widget inside it receives the keys. A failure of the first step is
 * logged and the second still runs.
 */
#include "ui/focus.h"

#include <cstdint>
#include <cstdlib>

#include "platform/desktop/focus_natif.h"
#include "platform/system/journal.h"

namespace qova::ui {
namespace {

bool est_x11(const tk::Widget& fenetre) {
    return fenetre.interpreteur().x11();
}

// Off X11 (Windows) the system's focus call takes the handle of the window's frame.
void focus_natif(const tk::Widget& fenetre) {
    auto& tk = fenetre.interpreteur();
    if (!tk.x11()) {
        // Base 0 makes strtoull honour the 0x prefix of the handle: "0x1a" gives 26.
        auto poignee =
            std::strtoull(tk.eval({"wm", "frame", fenetre.chemin()}).c_str(), nullptr, 0);
        platform::focus_windows(reinterpret_cast<void*>(static_cast<std::uintptr_t>(poignee)));
        return;
    }
    void* ecran = tk.affichage_x11();
    if (!ecran) return;
    auto id = std::strtoul(tk.eval({"winfo", "id", fenetre.chemin()}).c_str(), nullptr, 0);
    platform::BibliothequeX11::systeme().donner_focus(ecran, id);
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
        // X11 answers a focus request for a window that is not viewable with an error, so this
        // test comes first.
        if (fenetre.winfo("viewable") != 1) return;
    } catch (...) {
        return;
    }
    try {
        focus_natif(fenetre);
    } catch (const std::exception& e) {
        platform::journal("pinlet.focus")->debug("focus natif indisponible\n{}", e.what());
    }
    // Plain focus only takes effect while the application already has the focus, hence -force
    // first.
    if (!tk.essayer({"focus", "-force", widget.chemin()})) tk.essayer({"focus", widget.chemin()});
}

}  // namespace qova::ui
