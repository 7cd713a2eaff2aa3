#pragma once

#include <optional>
#include <string>

#include "platform/system/base.h"

namespace qova::platform {

// The language code for the installer's "Langue" value ("French", "es-MX", …), if any.
std::optional<std::string> code_langue_installateur(const std::string& valeur);

// The file of the loaded module `module` (an HMODULE; null for the program itself); empty when
// unknown.
std::filesystem::path chemin_du_module(void* module);

// Per-user application data folders and the current user's registry hive.
class PlateformeWindows : public Plateforme {
  public:
    std::string nom() const override { return "windows"; }
    std::filesystem::path config_dir() const override;
    std::filesystem::path data_dir() const override;
    std::filesystem::path state_dir() const override;
    std::filesystem::path log_dir() const override;
    std::vector<std::string> migrer_anciens_chemins() override;
    bool demarrage_auto_actif() const override;
    void activer_demarrage_auto(bool actif, const std::string& commande) override;
    std::optional<std::string> langue_installateur() const override;
};

}  // namespace qova::platform
