// The settings window and the first-run assistant, as the controller opens them.
#include "ui/parametres.h"
#include "ai/ia_locale.h"
#include "app/application.h"
#include "app/liens.h"
#include "app/services_parametres.h"
#include "core/branding.h"
#include "i18n/traduction.h"
#include "platform/network/navigateur.h"
#include "platform/system/journal.h"
#include "ui/onboarding.h"
#include "ui/pinlet_principal.h"

namespace qova::app {
namespace {

constexpr int DELAI_ASSISTANT_MS = 600;

}  // namespace

// Gathers what the window needs into a context, mostly callbacks into this controller, then opens
// it on the tab asked for. The callbacks hold `this` and the context a bare pointer to the
// platform, so both must outlive the window.
void Application::_parametres(bool apropos) {
    // The keyring is probed off this thread; the window says "checking" until it is chosen.
    if (!plate_->secret_store_choisi())
        travaux_.lancer("coffre", [plate = plate_] { plate->secret_store(); });
    ui::ContexteParametres ctx;
    ctx.plate = plate_.get();
    ctx.config = _chemin_config();
    ctx.commande_lancement = platform::commande_lancement();
    ctx.apres_sauvegarde = [this] { recharger(); };
    ctx.quitter = [this] { _quitter(); };
    ctx.ouvrir = [](const std::string& url) { return platform::ouvrir_adresse(url); };
    // The language is read at each call, so the link follows a change made while the window is
    // open.
    ctx.url_produit = [] { return url_produit(i18n::langue_courante()); };
    ctx.ia = services_ia(travaux_);
    ctx.ia_locale = _services_ia_locale();
    ctx.dictee = services_dictee(plate_->data_dir());
    // Set after services_dictee, whose result would otherwise overwrite it; the download needs the
    // controller.
    ctx.dictee->telecharger = [this](const ui::tk::Widget& parent, std::function<void(bool)> fin) {
        _telecharger_voix(parent, std::move(fin));
    };
    auto& fenetre_parametres = ui::ouvrir_parametres(fenetre_parametres_, *root_, std::move(ctx));
    fenetre_parametres.selectionner(apropos ? ui::FenetreParametres::Onglet::apropos
                                            : ui::FenetreParametres::Onglet::general);
}

// The settings window works the local AI through the controller's one handle: a server it
// removes is the one the controller started.
ui::ServicesIALocale Application::_services_ia_locale() {
    using L = ai::IALocale;
    ui::ServicesIALocale services;
    services.installee = [this] { return ia_locale().installee(); };
    services.supprimer = [this] { supprimer_ia_locale(); };
    services.modele_nom = L::MODELE_NOM;
    services.modele_id = L::MODELE_ID;
    // ia_locale() creates the handle if there is none yet, so building these services is enough to
    // bring it into being. The address is read now, while `installee` asks again at each call.
    services.url = ia_locale().url();
    services.taille_totale_go = L::TAILLE_TOTALE_GO;
    // Only reports the outcome to `fin`: unlike _installer_ia_locale, it neither activates the
    // local AI nor reloads.
    services.installer = [this](const ui::tk::Widget& parent, std::function<void(bool)> fin) {
        proposer_ia_locale(parent, std::move(fin));
    };
    return services;
}

// The flag is tested when scheduling, not again when the delay ends.
void Application::_planifier_onboarding() {
    if (reglages_.onboarding_fait) return;
    root_->apres(DELAI_ASSISTANT_MS, [this] { _onboarding(); });
}

void Application::_onboarding() {
    ui::ContexteOnboarding ctx;
    ctx.plate = plate_.get();
    ctx.config = _chemin_config();
    ctx.commande_lancement = platform::commande_lancement();
    ctx.telecharger_voix = [this](std::function<void(bool)> apres) {
        _installer_dictee(std::move(apres));
    };
    // Goes through _installer_ia_locale, so a successful install is activated, and any other
    // outcome reloads the settings, before `apres` is told.
    ctx.installer_ia_locale = [this](std::function<void(bool)> apres) {
        _installer_ia_locale(std::move(apres));
    };
    // The result is ignored: the reload happens however the assistant ended.
    ctx.fin = [this](const ui::ResultatOnboarding&) { recharger(); };
    // The member keeps the assistant alive after this method returns; a later call replaces it.
    assistant_ = std::make_unique<ui::Onboarding>(*root_, std::move(ctx));
}

}  // namespace qova::app
