#include "app/verrou_instance.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "app/log.h"
#include "core/texte.h"
#include "platform/files/fichiers.h"
#include "platform/processes/verrou_systeme.h"

namespace qova::app {
namespace fs = std::filesystem;

VerrouInstance::VerrouInstance(const fs::path& state_dir)
    : fichier_(state_dir / FICHIER_PID), systeme_(fichier_, NOM_MUTEX) {}

VerrouInstance::~VerrouInstance() {
    liberer();
}

std::optional<long> VerrouInstance::pid_du_fichier() const {
    auto texte = platform::lire_tout(fichier_, 64);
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
    if (pid == platform::processus_courant()) return true;
    auto octets = platform::lire_tout(fs::path("/proc") / std::to_string(pid) / "cmdline");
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

std::optional<long> VerrouInstance::instance_active() {
    // Where a named mutex decides (Windows), the pid file only tells the number.
    if (auto mutex = systeme_.mutex_tenu_ailleurs()) {
        if (!*mutex) return std::nullopt;
        auto pid = pid_du_fichier();
        return pid && *pid != 0 ? *pid : -1L;
    }
    auto pid = pid_du_fichier();
    // 0 and negative numbers name process groups to kill(): never an instance.
    if (!pid || *pid <= 0 || !platform::processus_vivant(*pid)) return std::nullopt;
    if (!_est_qova_voro(*pid)) {
        log()->info("fichier pid périmé (le pid {} appartient à un autre programme) : ignoré",
                    *pid);
        return std::nullopt;
    }
    return pid;
}

bool VerrouInstance::prendre() {
    return systeme_.prendre(std::to_string(platform::processus_courant()));
}

void VerrouInstance::liberer() noexcept {
    try {
        if (pid_du_fichier() == platform::processus_courant()) {
            std::error_code ignore;
            fs::remove(fichier_, ignore);
        }
    } catch (...) {
        // Also called from the last-resort signal path: releasing must never fail.
    }
    // The lock goes after the file is gone.
    systeme_.liberer();
}

}  // namespace qova::app
