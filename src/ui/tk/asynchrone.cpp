#include "ui/tk/asynchrone.h"

#include <tcl.h>

#include "platform/journal.h"

namespace qova::ui::tk {

Asynchrone::Asynchrone(std::function<void()> action) : action_(std::move(action)) {
    jeton_ = Tcl_AsyncCreate(
        [](ClientData d, Tcl_Interp* i, int code) { return invoquer(d, i, code); }, this);
}

Asynchrone::~Asynchrone() {
    Tcl_AsyncDelete(static_cast<Tcl_AsyncHandler>(jeton_));
}

void Asynchrone::marquer() noexcept {
    Tcl_AsyncMark(static_cast<Tcl_AsyncHandler>(jeton_));
}

int Asynchrone::invoquer(void* donnees, void*, int code) {
    try {
        static_cast<Asynchrone*>(donnees)->action_();
    } catch (const std::exception& e) {
        platform::journal("pinlet")->error("erreur d'interface\n{}", e.what());
    }
    return code;
}

}  // namespace qova::ui::tk
