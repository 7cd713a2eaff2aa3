/*
 * Launches programs in process groups of their own, feeds and reads their standard streams, and
 * turns their end into one status number. executer makes the pipes, starts an Enfant, lets pomper
 * move the data, then waits for the child or kills it, all against one deadline. Signals go to the
 * whole group, so helpers the program started and left in it end too.
 */
#include "support/process.h"

#include "support/chemins.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qova::test {
namespace {

using namespace std::chrono_literals;

// The current environment with `ajouts` laid over it; an empty value removes the variable instead
// of setting it empty.
std::vector<std::string> environnement(const std::map<std::string, std::string>& ajouts) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string ligne(*e);
        auto eq = ligne.find('=');
        if (eq != std::string::npos) vars[ligne.substr(0, eq)] = ligne.substr(eq + 1);
    }
    for (const auto& [nom, valeur] : ajouts) {
        if (valeur.empty())
            vars.erase(nom);
        else
            vars[nom] = valeur;
    }
    std::vector<std::string> out;
    for (const auto& [nom, valeur] : vars) out.push_back(nom + "=" + valeur);
    return out;
}

// The pointers lead into `textes`, which must stay alive and unchanged until exec. The closing
// null is the end mark execve requires.
std::vector<char*> pointeurs(std::vector<std::string>& textes) {
    std::vector<char*> out;
    for (auto& t : textes) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// The program's file as the shell would find it: the child may only call exec.
std::string programme(const std::string& nom) {
    if (nom.find('/') != std::string::npos) return nom;
    const char* chemin = std::getenv("PATH");
    std::stringstream dossiers(chemin ? chemin : "/usr/bin:/bin");
    for (std::string dossier; std::getline(dossiers, dossier, ':');) {
        // An empty PATH entry, as in "/usr/bin::/bin", means the current folder.
        const auto candidat = std::filesystem::path(dossier.empty() ? "." : dossier) / nom;
        if (::access(candidat.c_str(), X_OK) == 0) return candidat.string();
    }
    throw std::runtime_error("programme introuvable : " + nom);
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137.
int statut(int brut) {
    return WIFEXITED(brut) ? WEXITSTATUS(brut) : 128 + WTERMSIG(brut);
}

// Runs in the forked child, so only async-signal-safe calls. A failure is reported as its
// errno on `rapport`, which closes by itself when exec succeeds.
[[noreturn]] void devenir(const char* fichier, char** argv, char** envp, pid_t parent,
                          const std::vector<Redirection>& redirections, int rapport) {
    auto echec = [rapport] {
        const int erreur = errno;
        [[maybe_unused]] auto n = ::write(rapport, &erreur, sizeof erreur);
        ::_exit(127);
    };
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the test ended before the request took hold
    bool redirige[3] = {false, false, false};
    for (const auto& r : redirections) {
        // An opened file carries the close-on-exec flag, but the copy dup2 makes does not, so only
        // the target descriptor reaches the program.
        int fd = r.fichier.empty()
                     ? r.source
                     : ::open(r.fichier.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) echec();
        // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
        // cleared by hand.
        if (fd == r.cible)
            ::fcntl(fd, F_SETFD, 0);
        else
            ::dup2(fd, r.cible);
        if (r.cible >= 0 && r.cible < 3) redirige[r.cible] = true;
    }
    // Standard streams nobody redirected go to /dev/null, so the program neither reads the test's
    // input nor writes into its output.
    for (int cible = 0; cible < 3; ++cible) {
        if (redirige[cible]) continue;
        int nul = ::open("/dev/null", cible == 0 ? O_RDONLY : O_WRONLY);
        ::dup2(nul, cible);
    }
    ::execve(fichier, argv, envp);
    echec();
    ::_exit(127);
}

}  // namespace

Enfant::Enfant(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::vector<Redirection>& redirections) {
    // Everything that allocates or may throw is prepared before the fork, since the child may not
    // do either.
    const std::string fichier = programme(argv.at(0));
    auto args = argv;
    auto envs = environnement(env);
    auto argp = pointeurs(args);
    auto envp = pointeurs(envs);
    int rapport[2];
    // Close-on-exec makes this pipe the launch signal: a successful exec closes the child's end
    // and the read below gets 0 bytes, while a failure delivers the errno.
    if (::pipe2(rapport, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork : ") + std::strerror(errno));
    if (pid_ == 0)
        devenir(fichier.c_str(), argp.data(), envp.data(), parent, redirections, rapport[1]);
    ::setpgid(pid_, pid_);  // also here, so that the group exists once this returns
    ::close(rapport[1]);
    // Returns once the child runs the program: until then it is a copy of this process.
    int erreur = 0;
    ssize_t n;
    while ((n = ::read(rapport[0], &erreur, sizeof erreur)) < 0 && errno == EINTR) {
    }
    ::close(rapport[0]);
    // The destructor does not run when a constructor throws, so the child is reaped here.
    if (n > 0) {
        arreter(SIGKILL, std::chrono::milliseconds(0));
        throw std::runtime_error("lancement impossible de " + argv[0] + " : " +
                                 std::strerror(erreur));
    }
}

// A child still running is killed with its group, without notice, then reaped so that no zombie
// stays.
Enfant::~Enfant() {
    if (termine()) return;
    ::killpg(pid_, SIGKILL);
    int brut = 0;
    ::waitpid(pid_, &brut, 0);
}

// Nothing is returned when time runs out, and the child keeps running. The state is checked before
// the deadline, so a zero or negative delay still looks once. A status once obtained is kept, as a
// child can be reaped only once.
std::optional<int> Enfant::attendre(std::chrono::milliseconds delai) {
    if (status_) return status_;
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        siginfo_t infos{};
        // Seen ended but not reaped: its number cannot be reused yet, so its group is safe to
        // clear of anything it left behind.
        if (::waitid(P_PID, static_cast<id_t>(pid_), &infos, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            infos.si_pid == pid_) {
            ::killpg(pid_, SIGKILL);
            int brut = 0;
            ::waitpid(pid_, &brut, 0);
            status_ = statut(brut);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= fin) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

// Sends `signal`, allows `delai` for an orderly end, then forces it with SIGKILL. The result is
// how the child really ended: one that catches SIGTERM and exits with 0 gives 0, not 143.
int Enfant::arreter(int signal, std::chrono::milliseconds delai) {
    if (status_) return *status_;
    ::killpg(pid_, signal);
    if (auto s = attendre(delai)) return *s;
    ::killpg(pid_, SIGKILL);
    int brut = 0;
    ::waitpid(pid_, &brut, 0);
    status_ = statut(brut);
    return *status_;
}

namespace {

// Pumps stdin/stdout/stderr until both outputs close or the deadline passes; false then.
bool pomper(int in_fd, int out_fd, int err_fd, const std::string& entree, Resultat& r,
            std::chrono::steady_clock::time_point fin) {
    size_t ecrit = 0;
    // With nothing to send, closing at once lets a program that reads its input see the end.
    if (entree.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    bool a_temps = true;
    // Waits for the outputs to close, not for the child to exit: a descendant that keeps one open
    // prolongs the loop up to the deadline.
    while (out_fd >= 0 || err_fd >= 0) {
        // poll skips negative descriptors, so a closed stream keeps its slot as -1.
        pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
            fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) {
            a_temps = false;
            break;
        }
        if (::poll(fds, 3, static_cast<int>(reste.count())) < 0) continue;
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            // A hang-up is read as well, because data may still sit in the pipe; the stream closes
            // only when read returns no more.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                (i == 0 ? out_fd : err_fd) = -1;
            }
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(in_fd, entree.data() + ecrit, entree.size() - ecrit);
            if (n > 0) ecrit += static_cast<size_t>(n);
            // A failed write means the program stopped reading, which is no error here: the rest
            // of the input is dropped.
            if (n <= 0 || ecrit == entree.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
    }
    for (int fd : {in_fd, out_fd, err_fd})
        if (fd >= 0) ::close(fd);
    return a_temps;
}

}  // namespace

Resultat executer(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env, const std::string& entree,
                  std::chrono::milliseconds delai) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the test's own pipe ends out of the child, which would otherwise hold
    // its input open and never see it end.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    ::signal(SIGPIPE, SIG_IGN);
    Resultat r;
    std::optional<Enfant> enfant;
    try {
        enfant.emplace(argv, env, std::vector<Redirection>{{0, in[0]}, {1, out[1]}, {2, err[1]}});
    } catch (const std::exception& e) {
        // A failed launch is not thrown to the caller: its reason is returned in `err`.
        r.err = e.what();
    }
    // The child has its own copies; keeping these open here would stop the outputs from ever
    // reporting their end.
    for (int fd : {in[0], out[1], err[1]}) ::close(fd);
    if (!enfant) {
        for (int fd : {in[1], out[0], err[0]}) ::close(fd);
        return r;
    }
    // Pumping and waiting share this deadline, so the wait gets only what the pumping left.
    const auto fin = std::chrono::steady_clock::now() + delai;
    std::optional<int> status;
    if (pomper(in[1], out[0], err[0], entree, r, fin))
        status = enfant->attendre(std::chrono::duration_cast<std::chrono::milliseconds>(
            fin - std::chrono::steady_clock::now()));
    // Reached without a status when time ran out; the kill then gives 137, unless the child had
    // already ended by itself.
    r.status = status ? *status : enfant->arreter(SIGKILL, 0ms);
    return r;
}

Resultat qova(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& env, const std::string& entree) {
    std::vector<std::string> argv{binaire_qova()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return executer(argv, env, entree);
}

}  // namespace qova::test
