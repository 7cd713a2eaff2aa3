#include "platform/tray.h"

#include "platform/journal.h"
#include "platform/tray_sni.h"

namespace qova::platform {

std::unique_ptr<Tray> creer_tray(const std::filesystem::path& icone, SurCommande sur_commande,
                                 TexteMenu texte_menu, std::string titre) {
#ifdef _WIN32
    (void)icone, (void)sur_commande, (void)texte_menu, (void)titre;
    journal("pinlet.tray")
        ->info(
            "pas d'icône de zone de notification (indisponible) : menu et « pinlet afficher » "
            "restent disponibles");
    return std::make_unique<Tray>();
#else
    try {
        return std::make_unique<TrayIcone>(icone, std::move(sur_commande), std::move(texte_menu),
                                           std::move(titre));
    } catch (const std::exception& erreur) {
        journal("pinlet.tray")
            ->info(
                "pas d'icône de zone de notification ({}) : menu et « pinlet afficher » restent "
                "disponibles",
                erreur.what());
        return std::make_unique<Tray>();
    }
#endif
}

}  // namespace qova::platform
