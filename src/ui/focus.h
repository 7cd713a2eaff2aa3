#pragma once

#include <optional>
#include <string>

#include "ui/tk/widget.h"

namespace qova::ui {

inline constexpr const char* MODE_AUTO = "auto";
inline constexpr const char* MODE_SPLASH = "splash";
inline constexpr const char* MODE_OVERRIDE = "overrideredirect";

// Removes the title bar of a top-level window; returns the mode applied: "splash" (still
// managed by the window manager, so focus works natively) on X11 in the auto and splash
// modes, "overrideredirect" otherwise or when the toolkit refuses the splash type.
std::string appliquer_sans_decoration(const tk::Widget& fenetre,
                                      const std::string& mode = MODE_AUTO);

// Gives `widget` real keyboard focus, also in an override-redirect window where the toolkit
// alone only moves its internal focus. Does nothing while the window is not viewable; never
// throws.
void donner_focus(const tk::Widget& widget,
                  const std::optional<tk::Widget>& fenetre = std::nullopt) noexcept;

// The X11 client library, loaded at first use. Once found unusable it is never looked up
// again for the run. Calls go through the toolkit's own display connection, so they reach the
// server the window is on whatever $DISPLAY says.
class BibliothequeX11 {
  public:
    explicit BibliothequeX11(std::string nom = "libX11.so.6") : nom_(std::move(nom)) {}
    ~BibliothequeX11();
    BibliothequeX11(const BibliothequeX11&) = delete;
    BibliothequeX11& operator=(const BibliothequeX11&) = delete;

    // XSetInputFocus on `ecran` (an Xlib Display*) to the wrapper of the window Tk knows as
    // `id`; whether it worked.
    bool donner_focus(void* ecran, unsigned long id);
    int recherches() const { return recherches_; }

    static BibliothequeX11& systeme();

  private:
    bool charger();

    std::string nom_;
    void* poignee_ = nullptr;
    bool inutilisable_ = false;
    int recherches_ = 0;
};

#ifdef _WIN32
// SetForegroundWindow + SetFocus, borrowing the target thread's input; whether it worked.
bool focus_windows(void* fenetre);
#endif

}  // namespace qova::ui
