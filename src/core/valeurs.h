#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qova::core {

// The node reached by following `cles` from `racine`, or `defaut` as soon as a step meets
// something that is not an object or lacks the key.
nlohmann::ordered_json chercher(const nlohmann::ordered_json& racine,
                                std::initializer_list<std::string_view> cles,
                                nlohmann::ordered_json defaut = nullptr);

// Configuration values are not checked at load: readers convert them when they use them.
// A number, or a text holding only an integer, reads as that integer; anything else as
// `defaut`.
int lire_entier(const nlohmann::ordered_json& valeur, int defaut);
// A text reads as itself; anything else as `defaut`.
std::string lire_texte(const nlohmann::ordered_json& valeur, const std::string& defaut);

}  // namespace qova::core
