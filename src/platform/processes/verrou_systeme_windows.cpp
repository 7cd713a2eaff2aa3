/*
 * Decides which instance runs by whether a named mutex exists, so mutex_tenu_ailleurs has to be
 * asked before prendre, which tests no lock and simply rewrites the file.
 */
#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/processes/verrou_systeme.h"
#include "platform/system/journal.h"
#include "platform/system/texte_large.h"

namespace qova::platform {

long processus_courant() {
    return static_cast<long>(_getpid());
}

bool processus_vivant(long) {
    return true;
}

std::optional<bool> VerrouSysteme::mutex_tenu_ailleurs() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, large(nom_mutex_).c_str());
    // CreateMutexW also succeeds on an existing name; only the last error tells the cases apart,
    // so it is read before another call can change it.
    DWORD erreur = GetLastError();
    if (!mutex) {
        journal("pinlet")->warn("mutex d'instance indisponible (erreur {}) : on continue", erreur);
        return false;
    }
    if (erreur == ERROR_ALREADY_EXISTS) {
        // Kept open, this handle would keep the name alive after the other instance ends.
        CloseHandle(mutex);
        return true;
    }
    if (mutex_) CloseHandle(static_cast<HANDLE>(mutex_));
    mutex_ = mutex;
    return false;
}

bool VerrouSysteme::prendre(std::string_view contenu) {
    std::FILE* f = std::fopen(fichier_.string().c_str(), "wb");
    if (!f) throw std::system_error(errno, std::generic_category(), fichier_.string());
    bool ok = std::fwrite(contenu.data(), 1, contenu.size(), f) == contenu.size();
    // fclose stands first so that it runs even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::system_error(EIO, std::generic_category(), fichier_.string());
    return true;
}

void VerrouSysteme::liberer() noexcept {
    if (HANDLE mutex = static_cast<HANDLE>(mutex_)) {
        mutex_ = nullptr;
        CloseHandle(mutex);
    }
}

}  // namespace qova::platform
