/*
 * Builds the settings tree by laying a JSON file over built-in defaults, so a key absent from the
 * file still has a value. A file that cannot be read, does not parse or has no object at its root
 * leaves the defaults as they are. Saving writes the whole merged tree, defaults included, back to
 * the path kept at loading.
 */
#include "app/config.h"

#include "core/json_borne.h"
#include "core/valeurs.h"
#include "platform/fichiers.h"

#include <optional>
#include <string>

namespace qova::app {
namespace fs = std::filesystem;

const Config::Arbre& Config::defauts() {
    static const Arbre arbre = {
        {"version", 1},
        {"ui",
         {{"reapparition_minutes", 10}, {"taille_police", 14}, {"largeur", 330}, {"hauteur", 470}}},
        {"ai", {{"provider", "none"}, {"model", ""}, {"base_url", ""}}},
        {"sync",
         {{"qova_core",
           {{"enabled", false},
            {"url", "http://127.0.0.1:18787"},
            {"host", "127.0.0.1:8787"},
            {"interval_seconds", 5}}}}},
        {"notifications", {{"desktop", true}}},
        {"alertes", {{"notification", true}, {"son", true}, {"retard_max_heures", 0}}},
        {"dictee", {{"moteur", "vosk"}, {"modele_vosk", ""}, {"commande", ""}, {"duree_max", 15}}},
        {"tray", {{"enabled", true}}},
        {"langue", ""},
        {"onboarding_fait", false},
    };
    return arbre;
}

namespace {

std::optional<Config::Arbre> lire_objet(const fs::path& chemin) {
    auto texte = platform::lire_tout(chemin);
    if (!texte) return std::nullopt;
    try {
        // The parser rejects ill-formed UTF-8 inside strings, so Latin-1 text fails here.
        auto arbre = core::lire_json(*texte);
        if (!arbre.is_object()) return std::nullopt;
        return arbre;
    } catch (const Config::Arbre::exception&) {
        return std::nullopt;
    } catch (const core::JsonRefuse&) {
        return std::nullopt;
    }
}

}  // namespace

Config Config::charger(fs::path chemin) {
    Config config{std::move(chemin), defauts()};
    // The path has been moved into `config` by now, so it must be read from there and not from the
    // parameter.
    if (auto lu = lire_objet(config.chemin)) _fusionner(config.donnees, std::move(*lu));
    return config;
}

void Config::_fusionner(Arbre& base, Arbre ajout) {
    for (auto& [cle, valeur] : ajout.items()) {
        auto existant = base.find(cle);
        // Two objects merge key by key; in any other case the new value replaces the old one
        // whole. A file holding {"ui": {"largeur": 400}} changes that width and keeps "hauteur" at
        // 470, whereas {"ui": 5} would drop the section's four defaults.
        if (existant != base.end() && existant->is_object() && valeur.is_object())
            _fusionner(*existant, std::move(valeur));
        else
            base[cle] = std::move(valeur);
    }
}

Config::Arbre Config::get(std::initializer_list<std::string_view> cles, Arbre defaut) const {
    return core::chercher(donnees, cles, std::move(defaut));
}

void Config::sauver() const {
    // Text put in by a writer is not validated: replace broken UTF-8 rather than fail the save.
    platform::ecrire_atomique(chemin, donnees.dump(2, ' ', false, Arbre::error_handler_t::replace));
}

}  // namespace qova::app
