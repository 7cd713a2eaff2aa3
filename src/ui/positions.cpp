/*
 * Holds window geometries and layout marks in two lists searched by id, filled from a JSON file at
 * construction. A set updates both lists, then rewrites the whole file. Reading goes the other way
 * only once, so later changes made to the file by others are overwritten by the next set.
 */
#include "ui/positions.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json_borne.h"
#include "platform/files/fichiers.h"

namespace qova::ui {
namespace {

template <typename Valeur>
Valeur* trouver(std::vector<std::pair<std::string, Valeur>>& liste, const std::string& id) {
    // The pointer returned leads into the vector and is invalid after the next emplace_back;
    // callers use it at once.
    auto it =
        std::find_if(liste.begin(), liste.end(), [&](const auto& e) { return e.first == id; });
    return it == liste.end() ? nullptr : &it->second;
}

template <typename Valeur>
const Valeur* trouver(const std::vector<std::pair<std::string, Valeur>>& liste,
                      const std::string& id) {
    // Casting const away is sound here because the other overload only searches, and its result
    // becomes a pointer to const again on return.
    return trouver(const_cast<std::vector<std::pair<std::string, Valeur>>&>(liste), id);
}

// A few window geometries: anything bigger is not a file of ours.
constexpr std::size_t TAILLE_MAX = 1024 * 1024;

// A number beyond int is no geometry of ours: it makes the file malformed, like a text would.
int entier(const nlohmann::json& valeur) {
    if (!valeur.is_number()) throw std::invalid_argument("pas un nombre");
    const double nombre = valeur.get<double>();
    // Tested before the conversion, since casting an out-of-range double to int is undefined.
    // Written as a negation, the test also rejects NaN.
    if (!(nombre >= std::numeric_limits<int>::min() && nombre <= std::numeric_limits<int>::max()))
        throw std::invalid_argument("nombre hors des entiers");
    // A fraction is cut toward zero: 12.7 gives 12.
    return valeur.is_number_float() ? static_cast<int>(nombre)
                                    : static_cast<int>(valeur.get<std::int64_t>());
}

// A JSON string with every non-ASCII character as a \u sequence.
std::string chaine(const std::string& texte) {
    return nlohmann::json(texte).dump(-1, ' ', true);
}

}  // namespace

Positions::Positions(std::filesystem::path chemin) : chemin_(std::move(chemin)) {
    charger();
}

void Positions::charger() {
    try {
        std::error_code absent;
        if (!std::filesystem::exists(chemin_, absent)) return;
        auto document = core::lire_json_fichier(chemin_, TAILLE_MAX);
        // Filled apart and moved into the members after the last entry has been read, so an error
        // halfway leaves no partial geometry behind.
        std::vector<std::pair<std::string, std::vector<int>>> data;
        std::vector<std::pair<std::string, int>> marques;
        for (auto& [cle, valeur] : document.items()) {
            if (cle == "_mise_en_page") {
                // Null or an empty array stands for no marks; another non-object value makes the
                // whole file malformed.
                if (valeur.is_null() || (valeur.is_array() && valeur.empty())) continue;
                if (!valeur.is_object()) throw std::invalid_argument("marques");
                for (auto& [id, m] : valeur.items()) marques.emplace_back(id, entier(m));
                continue;
            }
            if (!valeur.is_array()) throw std::invalid_argument("géométrie");
            std::vector<int> nombres;
            for (auto& n : valeur) nombres.push_back(entier(n));
            data.emplace_back(cle, std::move(nombres));
        }
        data_ = std::move(data);
        marques_ = std::move(marques);
    } catch (const std::exception&) {
        data_.clear();
        marques_.clear();
    }
}

bool Positions::marque(const std::string& id) const {
    const int* m = trouver(marques_, id);
    // An id without a mark gives 1 >= 2, hence false.
    return (m ? *m : 1) >= MISE_EN_PAGE;
}

std::optional<Geometrie> Positions::get(const std::string& id) const {
    const auto* valeurs = trouver(data_, id);
    // Loading accepts arrays of another length; they read as absent here but are still written
    // back by ecrire.
    if (!valeurs || valeurs->size() != 4) return std::nullopt;
    return Geometrie{(*valeurs)[0], (*valeurs)[1], (*valeurs)[2], (*valeurs)[3]};
}

void Positions::set(const std::string& id, int x, int y, int largeur, int hauteur) {
    std::vector<int> valeurs{x, y, largeur, hauteur};
    if (auto* existant = trouver(data_, id))
        *existant = valeurs;
    else
        data_.emplace_back(id, valeurs);
    if (auto* m = trouver(marques_, id))
        *m = MISE_EN_PAGE;
    else
        marques_.emplace_back(id, MISE_EN_PAGE);
    // The lists already hold the new values if this throws, so get returns them although the file
    // does not have them.
    ecrire();
}

void Positions::ecrire() const {
    std::ostringstream texte;
    texte << '{';
    for (const auto& [id, valeurs] : data_)
        texte << chaine(id) << ": [" << fmt::format("{}", fmt::join(valeurs, ", ")) << "], ";
    // The marks object is written even when empty, which makes the comma after the last geometry
    // valid: {"principal": [10, 20, 400, 600], "_mise_en_page": {"principal": 2}}.
    texte << "\"_mise_en_page\": {";
    for (std::size_t i = 0; i < marques_.size(); ++i)
        texte << (i ? ", " : "") << chaine(marques_[i].first) << ": " << marques_[i].second;
    texte << "}}";

    platform::ecrire_atomique(chemin_, texte.str());
}

}  // namespace qova::ui
