/*
 * Holds the one-instance claim as an flock on the pid file: fd_ is set once the locked descriptor
 * proves to be the file still at the path, and closing it gives the claim up.
 */
#include "platform/processes/verrou_systeme.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qova::platform {

long processus_courant() {
    return static_cast<long>(::getpid());
}

// Signal 0 tests that and delivers nothing.
bool processus_vivant(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

std::optional<bool> VerrouSysteme::mutex_tenu_ailleurs() {
    return std::nullopt;
}

bool VerrouSysteme::prendre(std::string_view contenu) {
    if (fd_ >= 0) return true;
    for (;;) {
        // No O_TRUNC: the lock is not won yet, and emptying the file here would wipe what its
        // holder wrote.
        int fd = ::open(fichier_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), fichier_.string());
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // A winner that was releasing may have removed the file we locked: lock the one in place.
        struct stat ouvert {
        }, en_place{};
        // A lock on inode 10 excludes nobody once the path leads to inode 11, so that descriptor
        // is closed and the loop opens the path again.
        if (::fstat(fd, &ouvert) == 0 && ::stat(fichier_.c_str(), &en_place) == 0 &&
            ouvert.st_ino == en_place.st_ino && ouvert.st_dev == en_place.st_dev) {
            fd_ = fd;
            break;
        }
        ::close(fd);
    }
    // Emptied first, or writing 42 over 12345 would leave 42345.
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, contenu.data(), contenu.size(), 0) != static_cast<ssize_t>(contenu.size()))
        throw std::system_error(errno, std::generic_category(), fichier_.string());
    return true;
}

void VerrouSysteme::liberer() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace qova::platform
