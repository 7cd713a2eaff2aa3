/*
 * Creates and renames files for the shared helpers; a rename on Linux already replaces its target
 * atomically and fails across volumes.
 */
#include "platform/files/fichiers_systeme.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace qova::platform {

bool tenu_par_un_autre_programme(const std::error_code&) {
    return false;
}

bool creer_exclusif(const fs::path& chemin) {
    // O_EXCL makes the existence test and the creation one step, so two processes cannot both
    // obtain the same name.
    const int fd = ::open(chemin.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) throw fs::filesystem_error("création", chemin, {errno, std::generic_category()});
    ::close(fd);
    return true;
}

void renommer_une_fois(const fs::path& src, const fs::path& dst, std::error_code& erreur) {
    fs::rename(src, dst, erreur);
}

}  // namespace qova::platform
