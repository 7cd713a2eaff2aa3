#include "core/message.h"

#include <fmt/format.h>

namespace qova::core {

// Shortest form that reads back the same number, as a person would write it.
Valeur::Valeur(double x) : texte_(fmt::format("{}", x)) {}

Valeur Valeur::cle(std::string cle) {
    Valeur valeur(std::move(cle));
    valeur.est_cle_ = true;
    return valeur;
}

ErreurUtilisateur::ErreurUtilisateur(Message message)
    : std::runtime_error(message.cle), message_(std::move(message)) {}

ErreurUtilisateur::ErreurUtilisateur(const std::string& detail, Message message)
    : std::runtime_error(detail), message_(std::move(message)) {}

}  // namespace qova::core
