#pragma once

// The tray icon as a StatusNotifierItem spoken directly over the session D-Bus (KDE, GNOME
// with the AppIndicator extension, XFCE and others), its menu as com.canonical.dbusmenu, with
// GIO alone: a GTK loop would cost far more memory. Part of the D-Bus module
// (platform/desktop/module_dbus.h).
#include <filesystem>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "platform/desktop/tray.h"

namespace qova::platform {

class TrayIcone : public IconeTray {
  public:
    // Throws std::runtime_error when the icon file is not a readable PNG ("icône illisible")
    // or no session bus answers ("pas de bus de session"). Logs to `journal`.
    TrayIcone(const std::filesystem::path& icone, SurCommande sur_commande, TexteMenu texte_menu,
              std::string titre, std::shared_ptr<spdlog::logger> journal);

    std::string nom() const override { return "statusnotifier"; }
    bool disponible() const override;
    // Publishes the item, asks the StatusNotifierWatcher to show it and runs the GLib loop.
    // Without a watcher: a warning, `disponible` false, and the application goes on.
    void executer() override;
    void quitter() override;
    void relire_menu() override;

    struct Etat;

  private:
    std::shared_ptr<Etat> etat_;
};

}  // namespace qova::platform
