#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/tk/widget.h"

namespace qova::ui {

// What the dialog tells the user before anything is downloaded: names shown as is, sizes in
// gigabytes.
struct OffreIALocale {
    std::string modele;
    double taille_go, ram_go, disque_go;
    std::string licence, moteur, source;
    // How long a download may take before it is given up.
    std::chrono::seconds delai{0};
};

// The installation the dialog runs on its worker thread: blocking; `progression` is told the
// step ("moteur", "modèle"), the bytes read and the total (0: unknown); `annuler` is polled
// before every block. Throws platform::Interruption when cancelled, any other exception with
// a readable message when it fails.
using ProgressionInstallation =
    std::function<void(const std::string& etape, std::uint64_t lu, std::uint64_t total)>;
using InstallationIA = std::function<void(const ProgressionInstallation& progression,
                                          const std::function<bool()>& annuler)>;

// The bar's position: read × 100 ÷ total in whole numbers, within 0 to 100; 0 without a total.
int pourcent(std::uint64_t lu, std::uint64_t total);

// Starts `travail` off the user-interface thread, on a thread its owner tracks and waits for
// before the program ends.
using LanceurInstallation = std::function<void(std::function<void()> travail)>;

// Opens the non-modal dialog that offers the local AI over `parent` and returns at once; the
// installation runs through `lancer`. `apres` is called exactly once, on the user-interface
// thread: true when installed, false when the user chose later, closed or cancelled, when the
// installation failed, or when the parent window went away.
void proposer_ia_locale(const tk::Widget& parent, const OffreIALocale& offre,
                        InstallationIA installation, LanceurInstallation lancer,
                        std::function<void(bool)> apres);

}  // namespace qova::ui
