/*
 * Implements the file calls with POSIX descriptors, turning failures of writing and syncing into
 * exceptions that carry the errno value. Each descriptor is closed before its function throws or
 * returns.
 */
#include "core/fichier_systeme.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qova::core {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void echec(const fs::path& chemin, int erreur) {
    throw fs::filesystem_error("écriture impossible", chemin, {erreur, std::generic_category()});
}

}  // namespace

void ecrire_fichier_neuf(const fs::path& chemin, std::string_view contenu) {
    const int fd =
        ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) echec(chemin, errno);
    while (!contenu.empty()) {
        const ssize_t n = ::write(fd, contenu.data(), contenu.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before close(), which may change errno; a write of zero bytes sets none, hence
            // EIO.
            const int erreur = n < 0 ? errno : EIO;
            ::close(fd);
            echec(chemin, erreur);
        }
        // A write may be partial, so the loop goes on with the rest.
        contenu.remove_prefix(static_cast<std::size_t>(n));
    }
    const bool ok = ::fsync(fd) == 0;
    const int erreur = errno;
    // close() runs even after a failed fsync(), whose error is then the one reported.
    if (::close(fd) != 0 || !ok) echec(chemin, ok ? errno : erreur);
}

void synchroniser_dossier(const fs::path& dossier) {
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) echec(dossier, errno);
    // Some file systems cannot sync a folder (EINVAL): their renames need none.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int erreur = errno;
    ::close(fd);
    if (!ok) echec(dossier, erreur);
}

bool ecriture_refusee(const fs::path& chemin) {
    return ::access(chemin.c_str(), W_OK) != 0;
}

}  // namespace qova::core
