#include "ui/tk/asynchrone.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qova::ui::tk {

Asynchrone::Asynchrone(std::function<void()> action) : action_(std::move(action)) {
    int tube[2];
    // Non-blocking both ways: a full pipe already holds a request, and draining never waits.
    if (::pipe2(tube, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    lecture_ = tube[0];
    ecriture_ = tube[1];
    veille_.emplace(lecture_, [this] {
        vider();
        action_();
    });
}

Asynchrone::~Asynchrone() {
    veille_.reset();
    ::close(lecture_);
    ::close(ecriture_);
}

void Asynchrone::marquer() noexcept {
    const int erreur = errno;  // a handler must leave errno as it found it
    [[maybe_unused]] auto ecrit = ::write(ecriture_, "!", 1);
    errno = erreur;
}

void Asynchrone::vider() {
    char tampon[64];
    while (::read(lecture_, tampon, sizeof tampon) > 0) {
    }
}

}  // namespace qova::ui::tk
