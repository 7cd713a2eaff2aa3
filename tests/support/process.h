#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qova::test {

struct Resultat {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// A file descriptor of the child: a descriptor of this process (which the caller closes after
// the start), or a file opened for appending and created private when `fichier` is set.
struct Redirection {
    int cible;
    int source = -1;
    std::string fichier = {};
};

// A child process started by a test. It runs in a process group of its own, dies with the
// test process, and its whole group is killed when this object goes away: a failed assertion
// that leaves a test early never leaves a process behind. Its number is never signalled once
// it has been reaped, since it may then belong to an unrelated process.
class Enfant {
  public:
    // Starts argv with the current environment plus `env` (an empty value removes the
    // variable). Without a redirection for them, standard input reads /dev/null and the
    // outputs are discarded. Throws when the program cannot be started.
    explicit Enfant(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& env = {},
                    const std::vector<Redirection>& redirections = {});
    ~Enfant();
    Enfant(const Enfant&) = delete;
    Enfant& operator=(const Enfant&) = delete;

    pid_t pid() const { return pid_; }

    // Waits up to `delai` for the child to end: its status as in Resultat, or nothing while it
    // still runs. Whatever else its group still holds is killed before the child is reaped.
    std::optional<int> attendre(std::chrono::milliseconds delai);
    // Sends `signal` to the group, waits up to `delai`, then kills the group; the status.
    int arreter(int signal, std::chrono::milliseconds delai);
    bool termine() const { return status_.has_value(); }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program as a real child process with the current environment plus `env`
// (an empty value removes the variable), feeding `entree` on its standard input.
// The child is killed when it outlives `delai`.
Resultat executer(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env = {},
                  const std::string& entree = {},
                  std::chrono::milliseconds delai = std::chrono::seconds(30));

// Runs the built qova-memo with the given arguments.
Resultat qova(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& env = {}, const std::string& entree = {});

}  // namespace qova::test
