#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qova::speech {

// Named values of a message ("raison", "chemin").
using Valeurs = std::vector<std::pair<std::string, std::string>>;

// A failure meant for the user, carried as a translation key and its values: this layer sits
// below the translations, so the caller words it in the user's language. `what()` is the key.
class MessageUtilisateur : public std::runtime_error {
  public:
    explicit MessageUtilisateur(std::string cle, Valeurs valeurs = {})
        : std::runtime_error(cle), cle_(std::move(cle)), valeurs_(std::move(valeurs)) {}
    const std::string& cle() const { return cle_; }
    const Valeurs& valeurs() const { return valeurs_; }

  private:
    std::string cle_;
    Valeurs valeurs_;
};

// Any failure of dictation the user can meet: microphone missing or busy, recorder missing,
// empty recording, engine not installed or failing.
class DicteeIndisponible : public MessageUtilisateur {
  public:
    using MessageUtilisateur::MessageUtilisateur;
};

// A speech-model download that did not install the model.
class ErreurModele : public MessageUtilisateur {
  public:
    using MessageUtilisateur::MessageUtilisateur;
};

// The user cancelled the download: told apart from a failure, no error is shown.
class TelechargementAnnule : public ErreurModele {
  public:
    TelechargementAnnule() : ErreurModele("modele.err.annule") {}
};

}  // namespace qova::speech
