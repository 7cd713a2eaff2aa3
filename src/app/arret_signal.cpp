#include "app/arret_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "ui/tk/asynchrone.h"

namespace qova::app {
namespace {

std::atomic<ui::tk::Asynchrone*> requete_arret{nullptr};
std::atomic<int> dernier_signal{0};
// A fixed buffer: the handler may not allocate.
char chemin_pid[4096];

void sur_signal(int numero) {
    dernier_signal = numero;
    if (ui::tk::Asynchrone* requete = requete_arret.load()) {
        requete->marquer();
        return;
    }
    if (chemin_pid[0]) ::unlink(chemin_pid);
    ::_exit(0);
}

}  // namespace

void installer_arret_propre(const std::filesystem::path& fichier_pid) {
    const std::string chemin = fichier_pid.string();
    if (chemin.size() < sizeof chemin_pid)
        std::memcpy(chemin_pid, chemin.c_str(), chemin.size() + 1);
    struct sigaction action {};
    action.sa_handler = sur_signal;
    sigemptyset(&action.sa_mask);
    // A platform that refuses one of them is ignored: the other still works.
    for (int numero : {SIGTERM, SIGINT}) ::sigaction(numero, &action, nullptr);
}

void relier_arret(ui::tk::Asynchrone* requete) {
    requete_arret = requete;
}

void oublier_arret_propre() {
    requete_arret = nullptr;
    chemin_pid[0] = '\0';
}

int signal_recu() {
    return dernier_signal;
}

}  // namespace qova::app
