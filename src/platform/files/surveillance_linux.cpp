/*
 * Watches a file's folder through inotify and tells whether the waiting events may concern that
 * file. The constructor sets up descripteur_ or leaves it at -1; vider then drains the queue,
 * filtering events by name with concerne_par. Once set, perdue_ is not reset, so active stays
 * false.
 */
#include "platform/files/surveillance.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qova::platform {

SurveillanceFichier::SurveillanceFichier(const std::filesystem::path& fichier, Ecritures ecritures)
    : nom_(fichier.filename().string()), ecritures_(ecritures) {
    descripteur_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descripteur_ < 0) return;
    // Writers append and close; a file renamed into place counts too. The reader's own
    // moves and removals are not news.
    const std::string dossier = fichier.parent_path().string();
    const std::uint32_t masque =
        (ecritures == Ecritures::chacune ? IN_MODIFY : IN_CLOSE_WRITE) | IN_MOVED_TO;
    // Watching the folder rather than the file lets the file be absent now, or be replaced by a
    // rename, without losing the watch.
    if (::inotify_add_watch(descripteur_, dossier.c_str(), masque) < 0) {
        ::close(descripteur_);
        descripteur_ = -1;
    }
}

SurveillanceFichier::~SurveillanceFichier() {
    if (descripteur_ >= 0) ::close(descripteur_);
}

bool SurveillanceFichier::concerne_par(std::string_view nom) const {
    return ecritures_ == Ecritures::chacune ? nom.starts_with(nom_) : nom == nom_;
}

bool SurveillanceFichier::vider() {
    // With no watch the answer is "maybe", so the caller looks at the file itself.
    if (descripteur_ < 0) return true;
    bool concerne = false;
    alignas(inotify_event) char tampon[4096];
    for (;;) {
        const ssize_t n = ::read(descripteur_, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(tampon + i);
            if (e->mask & IN_IGNORED) perdue_ = true;
            if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED)) concerne = true;
            if (e->len > 0 && concerne_par(e->name)) concerne = true;
            // Records vary in length: a 16-byte header with len at 32 moves i on by 48.
            i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return concerne;
}

}  // namespace qova::platform
