#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qova::platform {

// One entry of the tray menu: the command word handed to the controller and its text key.
struct EntreeMenu {
    std::string_view mot;
    std::string_view cle;
};

// The menu in order; a separator follows "parametres" and another "apropos".
inline constexpr std::array<EntreeMenu, 7> MENU{{
    {"afficher", "tray.afficher"},
    {"masquer", "tray.masquer"},
    {"nouveau", "tray.nouveau"},
    {"parametres", "tray.parametres"},
    {"site", "tray.site"},
    {"apropos", "tray.apropos"},
    {"quitter", "tray.quitter"},
}};

// Called with a command word on the tray's own thread: it must only queue the word.
using SurCommande = std::function<void(const std::string& mot)>;
// The text of a key in the current language, read each time the menu is shown, so the menu
// follows a language change. Called on the tray's thread.
using TexteMenu = std::function<std::string(const std::string& cle)>;

// No tray: what stands in when the desktop has no notification area. The application works
// fully without one.
class Tray {
  public:
    virtual ~Tray() = default;
    virtual std::string nom() const { return "aucun"; }
    virtual bool disponible() const { return false; }
    // Shows the icon; returns at once.
    virtual void demarrer() {}
    // Removes the icon; never throws.
    virtual void arreter() {}
    // The labels changed (a new language): the desktop is asked to read the menu again.
    virtual void relire_menu() {}
};

// An icon in the notification area whose event loop runs on a thread given to it (the tray
// made by `creer_tray` runs it on the thread "tray"): the D-Bus module's, or the Windows one.
class IconeTray {
  public:
    virtual ~IconeTray() = default;
    virtual std::string nom() const = 0;
    virtual bool disponible() const = 0;
    // Shows the icon and runs its event loop until `quitter`. Never throws: an icon that cannot
    // be shown is logged and `disponible` turns false.
    virtual void executer() = 0;
    // Ends `executer`; from any thread.
    virtual void quitter() = 0;
    // The labels changed: the desktop is asked to read the menu again; from any thread.
    virtual void relire_menu() = 0;
};

// The system's icon, its loop not started yet: the D-Bus module's (tray_linux.cpp) or the
// notification area's (tray_windows.cpp). Throws std::runtime_error when none can be made.
std::shared_ptr<IconeTray> creer_icone(const std::filesystem::path& icone, SurCommande sur_commande,
                                       TexteMenu texte_menu, std::string titre);

// An icon in the desktop's notification area when one can be made, otherwise a plain Tray
// (logged at information level). `icone` is a PNG file.
std::unique_ptr<Tray> creer_tray(const std::filesystem::path& icone, SurCommande sur_commande,
                                 TexteMenu texte_menu, std::string titre = "QOVA Zozo");

}  // namespace qova::platform
