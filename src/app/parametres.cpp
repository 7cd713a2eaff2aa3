// The settings window and the first-run assistant, as the controller opens them.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ai/fabrique.h"
#include "app/application.h"
#include "app/fils.h"
#include "app/liens.h"
#include "core/branding.h"
#include "i18n/traduction.h"
#include "platform/journal.h"
#include "ui/onboarding.h"
#include "ui/parametres.h"
#include "ui/pinlet_principal.h"

namespace qova::app {
namespace {

constexpr int DELAI_ASSISTANT_MS = 600;

// The readable name of an error's class, shown when a connection test raised one.
std::string nom_type(const std::exception& erreur) {
    int statut = 0;
    std::unique_ptr<char, void (*)(void*)> nom(
        abi::__cxa_demangle(typeid(erreur).name(), nullptr, nullptr, &statut), std::free);
    return statut == 0 && nom ? nom.get() : typeid(erreur).name();
}

std::vector<std::string> modeles_suggeres(const std::string& code) {
    for (const auto& m : ai::MODELES_SUGGERES)
        if (m.code == code) return {m.modeles.begin(), m.modeles.end()};
    return {};
}

// The chain is built here, on the user-interface thread, where its keys are read; only the
// test itself goes to a thread of its own.
void tester(const Config::Arbre& section, const ui::LireSecret& lire,
            std::function<void(ui::ResultatConnexion)> rendu) {
    std::shared_ptr<ai::FournisseurIA> chaine = ai::creer_fournisseur(section, lire);
    lancer_fil("test-ia", [chaine, rendu = std::move(rendu)] {
        ui::ResultatConnexion r;
        try {
            const auto t = chaine->tester_connexion();
            r.ok = t.ok;
            r.message = t.message;
        } catch (const std::exception& erreur) {
            r.erreur = nom_type(erreur);
        }
        rendu(std::move(r));
    });
}

}  // namespace

ui::ConfigFichier Application::_config_fichier() const {
    const auto chemin = plate->config_dir() / "config.json";
    return {chemin, [chemin] { return Config::charger(chemin).donnees; },
            [chemin](const Config::Arbre& arbre) {
                Config{chemin, arbre}.sauver();
            }};
}

void Application::_parametres(bool apropos) {
    ui::ContexteParametres ctx;
    ctx.plate = plate.get();
    ctx.config = _config_fichier();
    ctx.commande_lancement = platform::commande_lancement();
    ctx.apres_sauvegarde = [this] { recharger(); };
    ctx.quitter = [this] { _quitter(); };
    ctx.ouvrir = [](const std::string& url) { return ouvrir(url); };
    ctx.url_produit = [] { return url_produit(i18n::langue_courante()); };
    ctx.ia = {modeles_suggeres, tester};
    auto& fenetre_parametres = ui::ouvrir_parametres(_fenetre_parametres, *root, std::move(ctx));
    fenetre_parametres.selectionner(apropos ? ui::FenetreParametres::Onglet::apropos
                                            : ui::FenetreParametres::Onglet::general);
}

void Application::_planifier_onboarding() {
    if (config.get({"onboarding_fait"}, false) == true) return;
    root->apres(DELAI_ASSISTANT_MS, [this] { _onboarding(); });
}

void Application::_onboarding() {
    ui::ContexteOnboarding ctx;
    ctx.plate = plate.get();
    ctx.config = _config_fichier();
    ctx.commande_lancement = platform::commande_lancement();
    ctx.fin = [this](const ui::ResultatOnboarding&) { recharger(); };
    _assistant = std::make_unique<ui::Onboarding>(*root, std::move(ctx));
}

}  // namespace qova::app
