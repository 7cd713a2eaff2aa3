#pragma once

#include <iosfwd>
#include <memory>

#include "app/ligne_commande.h"

namespace qova::platform {
class Plateforme;
}

namespace qova::app {

// Runs one parsed command against the prepared platform; returns the exit status.
// `run` hands the platform object over to the desktop application.
int executer_commande(const Demande& demande, std::unique_ptr<platform::Plateforme> plate,
                      std::ostream& out, std::ostream& err);

}  // namespace qova::app
