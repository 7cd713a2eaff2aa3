#include "support/process.h"

#include "support/chemins.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace qova::test {
namespace {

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

std::vector<char*> pointeurs(std::vector<std::string>& textes) {
    std::vector<char*> out;
    for (auto& t : textes) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Pumps stdin/stdout/stderr until both outputs close or the deadline passes.
void pomper(int in_fd, int out_fd, int err_fd, const std::string& entree, Resultat& r,
            std::chrono::steady_clock::time_point fin, pid_t pid) {
    size_t ecrit = 0;
    if (entree.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
            fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 3, static_cast<int>(reste.count())) < 0) continue;
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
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
            if (n <= 0 || ecrit == entree.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
    }
    for (int fd : {in_fd, out_fd, err_fd})
        if (fd >= 0) ::close(fd);
}

// Starts argv with the current environment plus `env` and the given stream redirections,
// which it consumes; returns the child's pid, or the posix_spawnp error as a negative number.
pid_t engendrer(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                posix_spawn_file_actions_t& actions) {
    auto args = argv;
    auto envs = environnement(env);
    auto argp = pointeurs(args);
    auto envp = pointeurs(envs);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -rc;
}

}  // namespace

Resultat executer(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env, const std::string& entree,
                  std::chrono::milliseconds delai) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    ::signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const pid_t pid = engendrer(argv, env, actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    Resultat r;
    if (pid < 0) {
        for (int fd : {in[1], out[0], err[0]}) ::close(fd);
        r.err = std::strerror(-pid);
        return r;
    }
    pomper(in[1], out[0], err[0], entree, r, std::chrono::steady_clock::now() + delai, pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

int lancer(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
           const std::string& sortie) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string destination = sortie.empty() ? "/dev/null" : sortie;
    posix_spawn_file_actions_addopen(&actions, 1, destination.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t pid = engendrer(argv, env, actions);
    if (pid < 0) throw std::runtime_error(std::string("posix_spawnp: ") + std::strerror(-pid));
    return pid;
}

int attendre(int pid, std::chrono::milliseconds delai) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() >= fin) return -1;
        ::usleep(20000);
    }
}

Resultat qova(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& env, const std::string& entree) {
    std::vector<std::string> argv{binaire_qova()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return executer(argv, env, entree);
}

}  // namespace qova::test
