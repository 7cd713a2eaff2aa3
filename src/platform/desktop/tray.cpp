#include "platform/desktop/tray.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/processes/fils.h"
#include "platform/system/journal.h"
#ifdef _WIN32
#include "platform/desktop/tray_windows.h"
#else
#include "platform/desktop/module_dbus.h"
#include "platform/processes/module.h"
#endif

namespace qova::platform {
namespace {

constexpr auto DELAI_ARRET = std::chrono::seconds(1);

// The icon's loop on a thread of the program's list, so that the stop waits for it.
class TrayAFil : public Tray {
  public:
    explicit TrayAFil(std::shared_ptr<IconeTray> icone) : icone_(std::move(icone)) {}
    ~TrayAFil() override { arreter(); }

    std::string nom() const override { return icone_->nom(); }
    bool disponible() const override { return icone_->disponible(); }
    void demarrer() override {
        if (!fil_) fil_ = lancer_fil("tray", [icone = icone_] { icone->executer(); });
    }
    void arreter() override {
        if (!fil_) return;
        icone_->quitter();
        // A loop stuck in a call stays with the program's threads rather than holding up the
        // exit; it owns its icon.
        fil_.attendre(DELAI_ARRET);
        fil_ = {};
    }
    // Nobody listens before the icon is shown.
    void relire_menu() override {
        if (fil_) icone_->relire_menu();
    }

  private:
    std::shared_ptr<IconeTray> icone_;
    Fil fil_;
};

#ifdef _WIN32
std::shared_ptr<IconeTray> creer_icone(const std::filesystem::path& icone, SurCommande sur_commande,
                                       TexteMenu texte_menu, std::string titre) {
    return std::make_shared<TrayWindows>(icone, std::move(sur_commande), std::move(texte_menu),
                                         std::move(titre));
}
#else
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

std::shared_ptr<IconeTray> creer_icone(const std::filesystem::path& icone, SurCommande sur_commande,
                                       TexteMenu texte_menu, std::string titre) {
    if (!bus_de_session_connu()) throw std::runtime_error("pas de bus de session");
    return std::shared_ptr<IconeTray>(QOVA_ENTREE_MODULE(MODULE_DBUS, qova_dbus_tray)(
        icone, std::move(sur_commande), std::move(texte_menu), std::move(titre),
        journal("pinlet.tray")));
}
#endif

}  // namespace

std::unique_ptr<Tray> creer_tray(const std::filesystem::path& icone, SurCommande sur_commande,
                                 TexteMenu texte_menu, std::string titre) {
    try {
        return std::make_unique<TrayAFil>(
            creer_icone(icone, std::move(sur_commande), std::move(texte_menu), std::move(titre)));
    } catch (const std::exception& erreur) {
        journal("pinlet.tray")
            ->info(
                "pas d'icône de zone de notification ({}) : menu et « pinlet afficher » restent "
                "disponibles",
                erreur.what());
        return std::make_unique<Tray>();
    }
}

}  // namespace qova::platform
