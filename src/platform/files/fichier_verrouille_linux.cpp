/*
 * Appends to and reads a file shared between processes, serialised by an exclusive flock on the
 * open descriptor. The writer opens, locks, then compares its descriptor with the name and starts
 * over when they differ; the reader opens, locks and reads. Closing the descriptor is what
 * releases the lock.
 */
#include "platform/files/fichier_verrouille.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qova::platform {
namespace fs = std::filesystem;
namespace {

int ouvrir(const fs::path& fichier, int options) {
    int fd;
    do fd = ::open(fichier.c_str(), options | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void verrouiller(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Device and inode together identify a file, so equality means the name still leads to the open
// descriptor. A name that is gone makes stat fail and counts as different, which sends the writer
// back to create the file anew.
bool meme_fichier(int fd, const fs::path& fichier) {
    struct stat ouvert {
    }, actuel{};
    return ::fstat(fd, &ouvert) == 0 && ::stat(fichier.c_str(), &actuel) == 0 &&
           ouvert.st_dev == actuel.st_dev && ouvert.st_ino == actuel.st_ino;
}

// A write may take only part of the text: when 4 bytes of 10 go out, the view drops those 4 and
// the next turn writes the other 6.
bool ecrire_tout(int fd, std::string_view texte) {
    while (!texte.empty()) {
        ssize_t n = ::write(fd, texte.data(), texte.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        texte.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

[[noreturn]] void echec(const fs::path& fichier) {
    throw std::system_error(errno, std::generic_category(),
                            "impossible d'écrire dans " + fichier.string());
}

}  // namespace

// Checking the name after taking the lock catches a file the reader moved aside between our
// open and our lock.
void ajouter_verrouille(const fs::path& fichier, std::string_view texte) {
    for (;;) {
        int fd = ouvrir(fichier, O_WRONLY | O_APPEND | O_CREAT);
        if (fd < 0) echec(fichier);
        verrouiller(fd);
        if (!meme_fichier(fd, fichier)) {
            ::close(fd);
            continue;
        }
        bool ok = ecrire_tout(fd, texte);
        // close may change errno, so the write's own error is kept for echec.
        int erreur = errno;
        ::close(fd);
        if (!ok) {
            errno = erreur;
            echec(fichier);
        }
        return;
    }
}

std::optional<std::string> lire_verrouille(const fs::path& fichier, std::size_t limite) {
    int fd = ouvrir(fichier, O_RDONLY);
    if (fd < 0) return std::nullopt;
    verrouiller(fd);  // a writer still holding the moved file finishes its word first
    std::string texte;
    char bloc[4096];
    while (texte.size() < limite) {
        ssize_t n = ::read(fd, bloc, sizeof bloc);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        texte.append(bloc, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return texte;
}

}  // namespace qova::platform
