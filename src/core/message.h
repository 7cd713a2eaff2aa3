#pragma once

#include <concepts>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qova::core {

// The text form of a value given to a placeholder: numbers in decimal, paths as their text. A
// value made by `Valeur::cle` is itself a catalogue key, worded with the text that holds it.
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

    static Valeur cle(std::string cle);

    const std::string& texte() const { return texte_; }
    bool est_cle() const { return est_cle_; }
    bool operator==(const Valeur&) const = default;

  private:
    std::string texte_;
    bool est_cle_ = false;
};

// Named values for the placeholders of a text: {{"quand", q}, {"n", 3}}.
using Valeurs = std::vector<std::pair<std::string, Valeur>>;

// A text meant for the user, as a catalogue key and its values: the layers below the windows
// have no catalogue, so the window that shows it words it in the user's language.
struct Message {
    std::string cle;
    Valeurs valeurs;
    bool operator==(const Message&) const = default;
};

// A failure a user may see. `what()` is the line for the log (French, or the key when no
// detail is given); `message()` is what a window shows, once translated.
class ErreurUtilisateur : public std::runtime_error {
  public:
    explicit ErreurUtilisateur(Message message);
    ErreurUtilisateur(const std::string& detail, Message message);
    const Message& message() const { return message_; }

  private:
    Message message_;
};

}  // namespace qova::core
