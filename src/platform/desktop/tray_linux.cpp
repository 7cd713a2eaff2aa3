#include "platform/desktop/tray.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/desktop/module_dbus.h"
#include "platform/processes/module.h"
#include "platform/system/journal.h"

namespace qova::platform {
namespace {

// The session bus's address is known (the environment, or the socket the user's session
// manager puts in the runtime folder): the D-Bus module is not loaded for nothing.
bool bus_de_session_connu() {
    if (const char* adresse = std::getenv("DBUS_SESSION_BUS_ADDRESS"); adresse && *adresse)
        return true;
    const char* execution = std::getenv("XDG_RUNTIME_DIR");
    std::error_code erreur;
    return execution && *execution &&
           std::filesystem::is_socket(std::filesystem::path(execution) / "bus", erreur);
}

}  // namespace

std::shared_ptr<IconeTray> creer_icone(const std::filesystem::path& icone, SurCommande sur_commande,
                                       TexteMenu texte_menu, std::string titre) {
    if (!bus_de_session_connu()) throw std::runtime_error("pas de bus de session");
    return std::shared_ptr<IconeTray>(QOVA_ENTREE_MODULE(MODULE_DBUS, qova_dbus_tray)(
        icone, std::move(sur_commande), std::move(texte_menu), std::move(titre),
        journal("pinlet.tray")));
}

}  // namespace qova::platform
