#include "app/verrou_instance.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "app/fichier_texte.h"
#include "app/log.h"
#include "core/texte.h"
#include "platform/journal.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qova::app {
namespace fs = std::filesystem;
namespace {

long ce_processus() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

#ifndef _WIN32
// Exists and may be signalled: signal 0 tests that and delivers nothing.
bool processus_vivant(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}
#endif

}  // namespace

VerrouInstance::VerrouInstance(const fs::path& state_dir) : fichier_(state_dir / FICHIER_PID) {}

VerrouInstance::~VerrouInstance() {
    liberer();
}

std::optional<long> VerrouInstance::pid_du_fichier() const {
    auto texte = lire_tout(fichier_, 64);
    if (!texte) return std::nullopt;
    std::string_view nombre = core::blancs_otes(*texte);
    if (!nombre.empty() && nombre.front() == '+') nombre.remove_prefix(1);
    long pid = 0;
    auto [fin, erreur] = std::from_chars(nombre.data(), nombre.data() + nombre.size(), pid);
    if (erreur != std::errc() || fin != nombre.data() + nombre.size() || nombre.empty())
        return std::nullopt;
    return pid;
}

bool VerrouInstance::_est_qova_voro(long pid) const {
    if (pid == ce_processus()) return true;
    auto octets = lire_tout(fs::path("/proc") / std::to_string(pid) / "cmdline");
    if (!octets) return true;  // when it cannot be told, give way to the running one
    std::string ligne = *octets;
    std::replace(ligne.begin(), ligne.end(), '\0', ' ');
    // Lower-casing ASCII is enough: both names are ASCII, other bytes never match them.
    std::transform(ligne.begin(), ligne.end(), ligne.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (core::blancs_otes(ligne).empty()) return false;
    return ligne.find("qova-memo") != std::string::npos ||
           ligne.find("pinlet") != std::string::npos;
}

#ifdef _WIN32

std::optional<long> VerrouInstance::instance_active() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"QOVA-TECH.QOVA-Zozo.Instance");
    DWORD erreur = GetLastError();
    if (!mutex) {
        log()->warn("mutex d'instance indisponible (erreur {}) : on continue", erreur);
        return std::nullopt;
    }
    if (erreur == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        auto pid = pid_du_fichier();
        return pid && *pid != 0 ? *pid : -1L;
    }
    if (mutex_) CloseHandle(static_cast<HANDLE>(mutex_));
    mutex_ = mutex;
    return std::nullopt;
}

#else

std::optional<long> VerrouInstance::instance_active() {
    auto pid = pid_du_fichier();
    // 0 and negative numbers name process groups to kill(): never an instance.
    if (!pid || *pid <= 0 || !processus_vivant(*pid)) return std::nullopt;
    if (!_est_qova_voro(*pid)) {
        log()->info("fichier pid périmé (le pid {} appartient à un autre programme) : ignoré",
                    *pid);
        return std::nullopt;
    }
    return pid;
}

#endif

#ifdef _WIN32

// The named mutex already decided; the file only tells the number.
bool VerrouInstance::prendre() {
    const std::string nombre = std::to_string(ce_processus());
    std::FILE* f = std::fopen(fichier_.string().c_str(), "wb");
    if (!f) throw std::system_error(errno, std::generic_category(), fichier_.string());
    bool ok = std::fwrite(nombre.data(), 1, nombre.size(), f) == nombre.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::system_error(EIO, std::generic_category(), fichier_.string());
    return true;
}

#else

bool VerrouInstance::prendre() {
    if (fd_ >= 0) return true;
    for (;;) {
        int fd = ::open(fichier_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), fichier_.string());
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // A winner that was releasing may have removed the file we locked: lock the one in place.
        struct stat ouvert {
        }, en_place{};
        if (::fstat(fd, &ouvert) == 0 && ::stat(fichier_.c_str(), &en_place) == 0 &&
            ouvert.st_ino == en_place.st_ino && ouvert.st_dev == en_place.st_dev) {
            fd_ = fd;
            break;
        }
        ::close(fd);
    }
    const std::string nombre = std::to_string(ce_processus());
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, nombre.data(), nombre.size(), 0) != static_cast<ssize_t>(nombre.size()))
        throw std::system_error(errno, std::generic_category(), fichier_.string());
    return true;
}

#endif

void VerrouInstance::liberer() noexcept {
    try {
        if (pid_du_fichier() == ce_processus()) {
            std::error_code ignore;
            fs::remove(fichier_, ignore);
        }
    } catch (...) {
        // Also called from the last-resort signal path: releasing must never fail.
    }
#ifndef _WIN32
    // Closing lets the lock go, after the file is gone.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
#endif
#ifdef _WIN32
    if (HANDLE mutex = static_cast<HANDLE>(mutex_)) {
        mutex_ = nullptr;
        CloseHandle(mutex);
    }
#endif
}

}  // namespace qova::app
