#pragma once

#include <optional>
#include <string>

#include "platform/processes/bibliotheque.h"

namespace qova::platform {

// The X11 client library, loaded at first use. Once found unusable it is never looked up
// again for the run. Calls go through the display connection given, the toolkit's own, so
// they reach the server the window is on whatever $DISPLAY says. Unusable on Windows.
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

    // The one the window uses.
    static BibliothequeX11& systeme() {
        static BibliothequeX11 bibliotheque;
        return bibliotheque;
    }

  private:
    bool charger();

    std::string nom_;
    std::optional<Bibliotheque> bibliotheque_;
    bool inutilisable_ = false;
    int recherches_ = 0;
};

// Windows: SetForegroundWindow + SetFocus on the window handle `fenetre`, borrowing the
// target thread's input; whether it worked. Elsewhere nothing, false.
bool focus_windows(void* fenetre);

}  // namespace qova::platform
