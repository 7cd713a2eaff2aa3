#include "platform/processes/processus.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/processes/fils.h"

extern char** environ;

namespace qova::platform {
namespace {

// How often a detached child is looked at, to reap it once it has ended.
constexpr auto REGARD_ENFANT = std::chrono::milliseconds(500);

// What the child writes, filled by the reader thread; shared with it so that a detached
// child's reader may outlive the object.
struct Tampons {
    std::mutex verrou;
    std::string sortie;
    std::string erreurs;
    std::atomic<bool> arret{false};
    std::size_t taille_max = 0;

    void ajouter(std::string& cible, const char* bloc, std::size_t n) {
        if (taille_max != 0) n = std::min(n, taille_max - std::min(taille_max, cible.size()));
        std::lock_guard garde(verrou);
        cible.append(bloc, n);
    }
};

// Drains both pipes until they close, or, once asked to stop (or the program stops), until
// nothing more is waiting (a grandchild may keep a pipe open long after the child ended).
void lire_tubes(int fd_sortie, int fd_erreurs, std::shared_ptr<Tampons> tampons) {
    pollfd tubes[2] = {{fd_sortie, POLLIN, 0}, {fd_erreurs, POLLIN, 0}};
    std::string* cibles[2] = {&tampons->sortie, &tampons->erreurs};
    char bloc[8192];
    while (tubes[0].fd >= 0 || tubes[1].fd >= 0) {
        const bool arret = tampons->arret.load() || fils().arret_demande();
        const int pret = ::poll(tubes, 2, arret ? 0 : 100);
        if (pret < 0 && errno == EINTR) continue;
        if (pret <= 0 && arret) break;
        for (int i = 0; i < 2; ++i) {
            if (tubes[i].fd < 0 || !tubes[i].revents) continue;
            const ssize_t n = ::read(tubes[i].fd, bloc, sizeof bloc);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(tubes[i].fd);
                tubes[i].fd = -1;
                continue;
            }
            tampons->ajouter(*cibles[i], bloc, static_cast<std::size_t>(n));
        }
    }
    for (const pollfd& tube : tubes)
        if (tube.fd >= 0) ::close(tube.fd);
}

int decoder(int statut) {
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut);
}

// A pipe carrying one captured stream: the parent reads, the child writes.
struct Tube {
    int lecture = -1;
    int ecriture = -1;
    void fermer_ecriture() {
        if (ecriture >= 0) ::close(ecriture);
        ecriture = -1;
    }
    void fermer() {
        fermer_ecriture();
        if (lecture >= 0) ::close(lecture);
        lecture = -1;
    }
};

// Sets up one of the child's output streams.
Tube preparer_flux(posix_spawn_file_actions_t& actions, int fd, Processus::Sortie mode) {
    if (mode == Processus::Sortie::ignoree)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    if (mode != Processus::Sortie::capturee) return {};
    int extremites[2];
    if (::pipe2(extremites, O_CLOEXEC) != 0)
        throw ErreurProcessus(std::string("Tube impossible : ") + std::strerror(errno));
    posix_spawn_file_actions_adddup2(&actions, extremites[1], fd);
    return {extremites[0], extremites[1]};
}

}  // namespace

struct Processus::Etat {
    pid_t pid = -1;
    std::optional<int> statut;
    bool detache = false;
    std::shared_ptr<Tampons> tampons = std::make_shared<Tampons>();
    Fil lecteur;
    bool groupe = false;

    // The child, or its whole group when it leads one.
    void signaler(int signal) const { ::kill(groupe ? -pid : pid, signal); }

    void finir(int brut) {
        statut = decoder(brut);
        tampons->arret = true;
        lecteur.joindre();
    }
};

Processus::Processus(const std::vector<std::string>& argv_demande, Options options)
    : etat_(std::make_unique<Etat>()) {
    if (argv_demande.empty()) throw std::invalid_argument("Commande vide");
    const std::vector<std::string> argv =
        options.ligne_utilisateur ? std::vector<std::string>{"/bin/sh", "-c", argv_demande.front()}
                                  : argv_demande;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    Tube tubes[2];
    const auto liberer = [&] {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributs);
    };
    try {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        tubes[0] = preparer_flux(actions, 1, options.sortie);
        tubes[1] = preparer_flux(actions, 2, options.erreurs);
    } catch (...) {
        tubes[0].fermer();
        liberer();
        throw;
    }
    // The child gets no descriptor of ours beyond its three streams, and default signals.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t aucun, defauts;
    sigemptyset(&aucun);
    sigemptyset(&defauts);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defauts, s);
    posix_spawnattr_setsigmask(&attributs, &aucun);
    posix_spawnattr_setsigdefault(&attributs, &defauts);
    short drapeaux = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.groupe) {
        posix_spawnattr_setpgroup(&attributs, 0);
        drapeaux |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributs, drapeaux);
    etat_->groupe = options.groupe;
    etat_->tampons->taille_max = options.taille_max;

    std::vector<char*> arguments;
    for (const std::string& a : argv) arguments.push_back(const_cast<char*>(a.c_str()));
    arguments.push_back(nullptr);
    const int code = ::posix_spawnp(&etat_->pid, argv[0].c_str(), &actions, &attributs,
                                    arguments.data(), environ);
    liberer();
    if (code != 0) {
        for (Tube& tube : tubes) tube.fermer();
        throw ErreurProcessus("Impossible de lancer " + argv[0] + " : " + std::strerror(code));
    }
    for (Tube& tube : tubes) tube.fermer_ecriture();
    if (tubes[0].lecture >= 0 || tubes[1].lecture >= 0)
        etat_->lecteur = lancer_fil(
            "lecteur", [sortie = tubes[0].lecture, erreurs = tubes[1].lecture,
                        tampons = etat_->tampons] { lire_tubes(sortie, erreurs, tampons); });
}

Processus::~Processus() {
    if (!etat_->statut && !etat_->detache) {
        tuer();
        attendre();
    }
    // A detached child's output is still drained until it closes its pipes; the program's
    // list of threads keeps the reader.
}

long Processus::pid() const {
    return etat_->pid;
}

std::optional<int> Processus::poll() {
    if (etat_->statut || etat_->detache) return etat_->statut;
    int brut = 0;
    if (::waitpid(etat_->pid, &brut, WNOHANG) == etat_->pid) etat_->finir(brut);
    return etat_->statut;
}

std::optional<int> Processus::attendre(std::optional<std::chrono::milliseconds> delai) {
    if (etat_->statut || etat_->detache) return etat_->statut;
    if (!delai) {
        int brut = 0;
        while (::waitpid(etat_->pid, &brut, 0) < 0 && errno == EINTR) {
        }
        etat_->finir(brut);
        return etat_->statut;
    }
    const auto limite = std::chrono::steady_clock::now() + *delai;
    while (!poll()) {
        if (std::chrono::steady_clock::now() >= limite) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return etat_->statut;
}

void Processus::terminer() {
    // Once reaped, the pid may belong to someone else: never signal it again.
    if (!etat_->statut && !etat_->detache) etat_->signaler(SIGTERM);
}

void Processus::tuer() {
    if (!etat_->statut && !etat_->detache) etat_->signaler(SIGKILL);
}

void Processus::detacher() {
    if (etat_->statut || etat_->detache) return;
    etat_->detache = true;
    // Someone must still reap the child when it ends, or it would stay a zombie; at the
    // program's stop the system takes that over.
    lancer_fil("attente-enfant", [pid = etat_->pid] {
        while (::waitpid(pid, nullptr, WNOHANG) == 0 && !fils().attendre_arret(REGARD_ENFANT)) {
        }
    });
}

std::string Processus::sortie() const {
    std::lock_guard garde(etat_->tampons->verrou);
    return etat_->tampons->sortie;
}

std::string Processus::erreurs() const {
    std::lock_guard garde(etat_->tampons->verrou);
    return etat_->tampons->erreurs;
}

std::filesystem::path nom_programme(const std::string& nom) {
    return nom;
}

void rendre_executable(const std::filesystem::path& chemin) {
    std::filesystem::permissions(chemin, static_cast<std::filesystem::perms>(0755));
}

}  // namespace qova::platform
