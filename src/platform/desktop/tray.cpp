#include "platform/desktop/tray.h"

#include <chrono>
#include <stdexcept>

#include "platform/processes/fils.h"
#include "platform/system/journal.h"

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
