#include "ui/tk/asynchrone.h"

#include <fcntl.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/journal.h"

namespace qova::ui::tk {

Asynchrone::Asynchrone(std::function<void()> action) : action_(std::move(action)) {
    int tube[2];
    // Non-blocking both ways: a full pipe already holds a request, and draining never waits.
    if (::pipe2(tube, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    lecture_ = tube[0];
    ecriture_ = tube[1];
    Tcl_CreateFileHandler(lecture_, TCL_READABLE, lisible, this);
}

Asynchrone::~Asynchrone() {
    Tcl_DeleteFileHandler(lecture_);
    ::close(lecture_);
    ::close(ecriture_);
}

void Asynchrone::marquer() noexcept {
    const int erreur = errno;  // a handler must leave errno as it found it
    [[maybe_unused]] auto ecrit = ::write(ecriture_, "!", 1);
    errno = erreur;
}

void Asynchrone::lisible(void* donnees, int) {
    auto* requete = static_cast<Asynchrone*>(donnees);
    char tampon[64];
    while (::read(requete->lecture_, tampon, sizeof tampon) > 0) {
    }
    try {
        requete->action_();
    } catch (const std::exception& e) {
        platform::journal("pinlet")->error("erreur d'interface\n{}", e.what());
    }
}

}  // namespace qova::ui::tk
