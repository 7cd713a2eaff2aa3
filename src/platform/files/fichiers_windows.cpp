/*
 * Creates and renames files through the C runtime and the Windows API, and tells which errors are
 * worth another attempt.
 */
#include "platform/files/fichiers_systeme.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace qova::platform {

bool tenu_par_un_autre_programme(const std::error_code& erreur) {
    // The codes below are Windows error numbers; the same values in another category, such as
    // errno's, mean something else.
    if (erreur.category() != std::system_category()) return false;
    const int code = erreur.value();
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
           code == ERROR_LOCK_VIOLATION;
}

bool creer_exclusif(const fs::path& chemin) {
    const int fd =
        ::_wopen(chemin.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) throw fs::filesystem_error("création", chemin, {errno, std::generic_category()});
    ::_close(fd);
    return true;
}

void renommer_une_fois(const fs::path& src, const fs::path& dst, std::error_code& erreur) {
    erreur.clear();
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy
    // and a deletion.
    if (!::MoveFileExW(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING))
        erreur = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

}  // namespace qova::platform
