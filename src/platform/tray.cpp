/*
 * Creates the notification area icon, or a plain Tray when the icon's constructor throws a
 * standard exception. The failure is logged at info level and goes no further, so the program
 * carries on without an icon.
 */
#include "platform/tray.h"

#include "platform/journal.h"
#ifdef _WIN32
#include "platform/tray_windows.h"
#else
#include "platform/tray_sni.h"
#endif

namespace qova::platform {

#ifdef _WIN32
using TrayIcone = TrayWindows;
#endif

std::unique_ptr<Tray> creer_tray(const std::filesystem::path& icone, SurCommande sur_commande,
                                 TexteMenu texte_menu, std::string titre) {
    try {
        return std::make_unique<TrayIcone>(icone, std::move(sur_commande), std::move(texte_menu),
                                           std::move(titre));
    } catch (const std::exception& erreur) {
        journal("pinlet.tray")
            ->info(
                "pas d'icône de zone de notification ({}) : menu et « pinlet afficher » restent "
                "disponibles",
                erreur.what());
        // The base object stands in for the icon, so callers need no null check.
        return std::make_unique<Tray>();
    }
}

}  // namespace qova::platform
