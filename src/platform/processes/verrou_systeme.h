#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qova::platform {

// This process's number.
long processus_courant();

// Whether process `pid` exists and may be signalled (always true on Windows, where the named
// mutex, not the number, tells whether an instance runs).
bool processus_vivant(long pid);

// The system's half of "one running application per user", around the pid file. On Windows a
// named mutex decides which instance runs and the file only tells its number; elsewhere an
// exclusive lock on the file decides. What is held is let go by `liberer` or the destructor.
class VerrouSysteme {
  public:
    VerrouSysteme(std::filesystem::path fichier, std::string nom_mutex)
        : fichier_(std::move(fichier)), nom_mutex_(std::move(nom_mutex)) {}
    ~VerrouSysteme() { liberer(); }
    VerrouSysteme(const VerrouSysteme&) = delete;
    VerrouSysteme& operator=(const VerrouSysteme&) = delete;

    // On Windows whether another process holds the named mutex, taking it when nobody does (a
    // mutex the system refuses is logged and counts as free). Elsewhere nullopt: the pid file
    // alone tells.
    std::optional<bool> mutex_tenu_ailleurs();

    // Takes the exclusive lock on the file (on Windows the mutex already decided) and writes
    // `contenu` into it. False when another process holds the lock. Failures to open or
    // write the file throw std::system_error.
    bool prendre(std::string_view contenu);

    // Lets the file's lock and the mutex go. Never fails.
    void liberer() noexcept;

  private:
    std::filesystem::path fichier_;
    std::string nom_mutex_;
    void* mutex_ = nullptr;  // the Windows mutex handle while this instance holds the name
    int fd_ = -1;            // the locked file, while this instance holds it
};

}  // namespace qova::platform
