#pragma once

#include <string>
#include <utility>

#include "core/message.h"

namespace qova::speech {

// Any failure of dictation the user can meet: microphone missing or busy, recorder missing,
// empty recording, engine not installed or failing. `what()` is the key.
class DicteeIndisponible : public core::ErreurUtilisateur {
  public:
    explicit DicteeIndisponible(std::string cle, core::Valeurs valeurs = {})
        : core::ErreurUtilisateur(core::Message{std::move(cle), std::move(valeurs)}) {}
};

// A speech-model download that did not install the model.
class ErreurModele : public core::ErreurUtilisateur {
  public:
    explicit ErreurModele(std::string cle, core::Valeurs valeurs = {})
        : core::ErreurUtilisateur(core::Message{std::move(cle), std::move(valeurs)}) {}
};

// The user cancelled the download: told apart from a failure, no error is shown.
class TelechargementAnnule : public ErreurModele {
  public:
    TelechargementAnnule() : ErreurModele("modele.err.annule") {}
};

}  // namespace qova::speech
