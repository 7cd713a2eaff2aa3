#pragma once

#include <concepts>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qova::i18n {

// The text form of a value given to a placeholder: numbers in decimal, paths as their text.
class Valeur {
  public:
    Valeur(std::string texte) : texte_(std::move(texte)) {}
    Valeur(std::string_view texte) : texte_(texte) {}
    Valeur(const char* texte) : texte_(texte) {}
    Valeur(const std::filesystem::path& chemin) : texte_(chemin.string()) {}
    template <std::integral Entier>
    requires(!std::same_as<Entier, bool> && !std::same_as<Entier, char>) Valeur(Entier n)
        : texte_(std::to_string(n)) {}
    Valeur(double x);

    const std::string& texte() const { return texte_; }

  private:
    std::string texte_;
};

// Named values for the placeholders of a text: {{"quand", q}, {"n", 3}}.
using Valeurs = std::vector<std::pair<std::string, Valeur>>;

// `modele` with each {name} replaced by its value and doubled braces made single; values the
// text does not use are ignored. nullopt when the text names a value not given or its braces
// are malformed.
std::optional<std::string> remplir(std::string_view modele, const Valeurs& valeurs);

}  // namespace qova::i18n
