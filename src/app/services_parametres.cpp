#include "app/services_parametres.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "ai/fabrique.h"
#include "app/config.h"
#include "speech/enregistreur.h"
#include "speech/fabrique.h"

namespace qova::app {
namespace {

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
void tester(SuiviFils& travaux, const nlohmann::ordered_json& section, const ui::LireSecret& lire,
            std::function<void(ui::ResultatConnexion)> rendu) {
    std::shared_ptr<ai::FournisseurIA> chaine = ai::creer_fournisseur(section, lire);
    travaux.lancer("test-ia", [chaine, rendu = std::move(rendu)] {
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

ui::ServicesIA services_ia(SuiviFils& travaux) {
    return {modeles_suggeres,
            [&travaux](const nlohmann::ordered_json& section, const ui::LireSecret& lire,
                       std::function<void(ui::ResultatConnexion)> rendu) {
                tester(travaux, section, lire, std::move(rendu));
            }};
}

ui::ServicesDictee services_dictee(const std::filesystem::path& data_dir) {
    ui::ServicesDictee services;
    services.micros = [] {
        std::vector<ui::ServicesDictee::Micro> micros;
        for (const auto& m : speech::lister_micros()) micros.push_back({m.index, m.nom});
        return micros;
    };
    services.moteur = [data_dir](const nlohmann::ordered_json& section) {
        const auto moteur = speech::creer_dictee(section, data_dir);
        return ui::ServicesDictee::Moteur{moteur->nom(), moteur->disponible()};
    };
    services.capture = [] { return speech::Enregistreur().disponible(); };
    return services;
}

ui::ConfigFichier config_fichier(const std::filesystem::path& chemin) {
    return {chemin, [chemin] { return Config::charger(chemin).donnees; },
            [chemin](const nlohmann::ordered_json& arbre) {
                Config{chemin, arbre}.sauver();
            }};
}

}  // namespace qova::app
