#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qova::platform {

// A child process that could not be started.
class ErreurProcessus : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A child process started from an argument vector, never through a shell. Its standard
// input is empty; its output and errors are inherited, captured or discarded.
class Processus {
  public:
    enum class Sortie { heritee, capturee, ignoree };
    struct Options {
        Sortie sortie = Sortie::heritee;
        Sortie erreurs = Sortie::heritee;
        bool sans_fenetre = false;  // Windows: no console window for the child
        // The child and all it starts end together: POSIX, it leads its own process group,
        // which `terminer`/`tuer` signal; Windows, it runs in a job object they end whole.
        // So a shell's own children never outlive a stop.
        bool groupe = false;
        // argv holds one line the user wrote, run as the system runs a command line: by
        // /bin/sh -c on POSIX, given as is to CreateProcessW on Windows (where each program
        // splits its own arguments).
        bool ligne_utilisateur = false;
        // Bytes kept of each captured stream (0: no limit); the rest is read and dropped, so
        // a chatty child never blocks on a full pipe nor fills our memory.
        std::size_t taille_max = 0;
    };

    // Starts argv[0] (looked up in PATH) with the other arguments; throws ErreurProcessus.
    explicit Processus(const std::vector<std::string>& argv, Options options);
    explicit Processus(const std::vector<std::string>& argv) : Processus(argv, Options{}) {}
    // A child still running is killed and reaped, unless it was detached.
    ~Processus();
    Processus(const Processus&) = delete;
    Processus& operator=(const Processus&) = delete;

    long pid() const;
    // The status once the child has ended, without waiting: its exit code, or minus the
    // number of the signal that ended it.
    std::optional<int> poll();
    // Waits for the end, at most `delai` when given; absent when the time ran out.
    std::optional<int> attendre(std::optional<std::chrono::milliseconds> delai = std::nullopt);
    // Asks the child to stop (SIGTERM; on Windows, ends it).
    void terminer();
    // Ends the child at once (SIGKILL).
    void tuer();
    // Lets the child live on after this object (a browser opener, for instance).
    void detacher();

    // What the child wrote, complete once it has ended and been waited for.
    std::string sortie() const;
    std::string erreurs() const;

  private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

// The file name of the program `nom` as the system runs it ("llama-server.exe" on Windows).
std::filesystem::path nom_programme(const std::string& nom);
// Lets everyone run the program file `chemin`, where the system keeps such a right; a
// failure throws std::filesystem::filesystem_error.
void rendre_executable(const std::filesystem::path& chemin);

}  // namespace qova::platform
