#pragma once

#include <filesystem>

namespace qova::ui::tk {
class Asynchrone;
}

namespace qova::app {

// SIGTERM and SIGINT end the application through its orderly shutdown. The handler only
// records the signal and marks `requete`, whose action runs inside the event loop. Until a
// request is linked (or after it is unlinked), a signal removes `fichier_pid` and ends the
// process with status 0, so the pid file never outlives the process.
void installer_arret_propre(const std::filesystem::path& fichier_pid);
void relier_arret(ui::tk::Asynchrone* requete);
// After the lock is released: a late signal only ends the process.
void oublier_arret_propre();

// The last signal recorded, 0 when none.
int signal_recu();

}  // namespace qova::app
