#pragma once

#include "platform/system/base.h"

namespace qova::platform {

// Freedesktop layout: XDG base folders and the autostart folder.
class PlateformeLinux : public Plateforme {
  public:
    std::string nom() const override { return "linux"; }
    std::filesystem::path config_dir() const override;
    std::filesystem::path data_dir() const override;
    std::filesystem::path state_dir() const override;
    bool demarrage_auto_actif() const override;
    void activer_demarrage_auto(bool actif, const std::string& commande) override;

    // The folder holding the start-at-login entries (under the configuration base).
    std::filesystem::path dossier_autostart() const;
};

// The nine lines of the start-at-login entry for `commande`.
std::string contenu_autostart(const std::string& commande);

}  // namespace qova::platform
