#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop/tray.h"

namespace qova::platform {

// The tray icon in the Windows notification area (Shell_NotifyIcon), its menu a pop-up menu,
// on a thread of its own with a message-only window.
class TrayWindows : public IconeTray {
  public:
    // Loads the icon: `icone` when it is an .ico file, otherwise "qova-voro.ico" beside it.
    // Throws std::runtime_error when it cannot be loaded.
    TrayWindows(const std::filesystem::path& icone, SurCommande sur_commande, TexteMenu texte_menu,
                std::string titre = "QOVA Zozo");

    std::string nom() const override { return "win32"; }
    bool disponible() const override;
    void executer() override;
    void quitter() override;
    void relire_menu() override {}

    struct Etat;

  private:
    std::shared_ptr<Etat> etat_;
};

}  // namespace qova::platform
