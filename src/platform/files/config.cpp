/*
 * Loads the JSON settings over the defaults and saves them back. charger merges the file's object
 * into the default tree, so a key absent from the file keeps its default. modifier chains a fresh
 * load, the caller's changes and a save, in that order. lire_objet turns a refused parse into an
 * absent value, while write failures reach the caller.
 */
#include "platform/files/config.h"

#include "core/json_borne.h"
#include "core/valeurs.h"
#include "platform/files/fichiers.h"

#include <optional>
#include <string>

namespace qova::platform {
namespace fs = std::filesystem;

namespace {

std::optional<Config::Arbre> lire_objet(const fs::path& chemin) {
    auto texte = lire_tout(chemin);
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
    Config config{std::move(chemin), core::Reglages::defauts()};
    if (auto lu = lire_objet(config.chemin)) _fusionner(config.donnees, std::move(*lu));
    return config;
}

// With base {"a":{"x":1,"y":2}} and ajout {"a":{"x":5}}, both values of "a" are objects, so the
// call recurses and leaves {"a":{"x":5,"y":2}}. With ajout {"a":3} the whole object gives way to
// 3.
void Config::_fusionner(Arbre& base, Arbre ajout) {
    for (auto& [cle, valeur] : ajout.items()) {
        auto existant = base.find(cle);
        if (existant != base.end() && existant->is_object() && valeur.is_object())
            _fusionner(*existant, std::move(valeur));
        else
            base[cle] = std::move(valeur);
    }
}

Config::Arbre Config::get(std::initializer_list<std::string_view> cles, Arbre defaut) const {
    return core::chercher(donnees, cles, std::move(defaut));
}

void Config::modifier(const fs::path& chemin,
                      const std::function<void(core::Changements&)>& changement) {
    Config config = charger(chemin);
    core::Changements changements(config.donnees);
    changement(changements);
    config.sauver();
}

void Config::sauver() const {
    // Text put in by a writer is not validated: replace broken UTF-8 rather than fail the save.
    ecrire_atomique(chemin, donnees.dump(2, ' ', false, Arbre::error_handler_t::replace));
}

}  // namespace qova::platform
