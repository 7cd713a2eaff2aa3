#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qova::test {

struct Resultat {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs a program as a real child process with the current environment plus `env`
// (an empty value removes the variable), feeding `entree` on its standard input.
// The child is killed when it outlives `delai`.
Resultat executer(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env = {},
                  const std::string& entree = {},
                  std::chrono::milliseconds delai = std::chrono::seconds(30));

// Starts a program in the background with the current environment plus `env`, its output
// appended to `sortie` (or discarded when empty); the caller waits for it with `attendre`.
int lancer(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
           const std::string& sortie = {});

// Waits up to `delai` for a child started by `lancer`: its status as in Resultat, or -1 when
// it is still running (it is then left running).
int attendre(int pid, std::chrono::milliseconds delai);

// Runs the built qova-memo with the given arguments.
Resultat qova(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& env = {}, const std::string& entree = {});

}  // namespace qova::test
