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

// Runs the built qova-memo with the given arguments.
Resultat qova(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& env = {},
              const std::string& entree = {});

}  // namespace qova::test
