/*
 * Places the application's folders under the XDG bases and switches start at login by writing or
 * removing a desktop entry. The entry's presence is itself the setting, with no copy kept in
 * memory. Paths are worked out again on each call, so the entry is looked up where the environment
 * points at that moment. Failing to write or remove it throws, whereas a failed existence check
 * reads as off.
 */
#include "platform/system/linux.h"

#include <cerrno>
#include <fstream>

#include <fmt/format.h>

#include "platform/system/environnement.h"
#include "platform/system/identite.h"

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

fs::path base_config() {
    return _env_path("XDG_CONFIG_HOME", dossier_personnel() / ".config");
}

// Desktop entry values escape backslashes and line breaks; Exec also doubles percent signs,
// which would otherwise be read as field codes.
std::string valeur_exec(const std::string& commande) {
    // Escapes in a single pass, so added characters are not escaped again: 50% becomes 50%%, and
    // one backslash becomes two.
    std::string echappee;
    for (const char c : commande) {
        if (c == '\\')
            echappee += "\\\\";
        else if (c == '\n')
            echappee += "\\n";
        else if (c == '\r')
            echappee += "\\r";
        else if (c == '%')
            echappee += "%%";
        else
            echappee += c;
    }
    return echappee;
}

void supprimer_si_present(const fs::path& chemin) {
    std::error_code erreur;
    // Removing an absent file is not an error here, so only real failures throw.
    fs::remove(chemin, erreur);
    if (erreur) throw fs::filesystem_error("suppression", chemin, erreur);
}

}  // namespace

fs::path PlateformeLinux::config_dir() const {
    return base_config() / core::APP_ID;
}

fs::path PlateformeLinux::data_dir() const {
    return _env_path("XDG_DATA_HOME", dossier_personnel() / ".local" / "share") / core::APP_ID;
}

fs::path PlateformeLinux::state_dir() const {
    return _env_path("XDG_STATE_HOME", dossier_personnel() / ".local" / "state") / core::APP_ID;
}

fs::path PlateformeLinux::dossier_autostart() const {
    return base_config() / "autostart";
}

bool PlateformeLinux::demarrage_auto_actif() const {
    std::error_code ignore;
    return fs::exists(dossier_autostart() / NOM_AUTOSTART, ignore);
}

void PlateformeLinux::activer_demarrage_auto(bool actif, const std::string& commande) {
    const fs::path dossier = dossier_autostart();
    // The former entry goes in both cases: left behind, it could start the program a second time
    // when the setting is on, or still start it when off.
    supprimer_si_present(dossier / ANCIEN_NOM_AUTOSTART);
    const fs::path entree = dossier / NOM_AUTOSTART;
    if (!actif) {
        supprimer_si_present(entree);
        return;
    }
    fs::create_directories(dossier);
    std::ofstream sortie(entree, std::ios::binary | std::ios::trunc);
    if (!sortie)
        throw fs::filesystem_error("ouverture", entree,
                                   std::error_code(errno, std::generic_category()));
    sortie << contenu_autostart(commande);
    // Closing writes out the buffered text, so a full disk may show only now; the stream is
    // therefore tested after this call.
    sortie.close();
    if (!sortie)
        throw fs::filesystem_error("écriture", entree, std::make_error_code(std::errc::io_error));
}

std::string contenu_autostart(const std::string& commande) {
    std::string_view slogan = core::PRODUCT_SLOGAN;
    // Drops one final full stop from the view, not from the constant: "Notes." is written as
    // "Notes".
    if (slogan.ends_with('.')) slogan.remove_suffix(1);
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name={}\n"
        "Comment={}\n"
        "Exec={}\n"
        "Icon={}\n"
        "Terminal=false\n"
        "Categories=Utility;\n"
        "X-GNOME-Autostart-enabled=true\n",
        core::PRODUCT_NAME, slogan, valeur_exec(commande), core::APP_ID);
}

std::unique_ptr<Plateforme> plateforme() {
    return std::make_unique<PlateformeLinux>();
}

}  // namespace qova::platform
