#pragma once

#include <filesystem>
#include <optional>

#include "platform/processes/verrou_systeme.h"

namespace qova::app {

// One running application per user. A second start finds the first through the pid file (on
// Windows, through a named mutex) and only asks it to show itself.
class VerrouInstance {
  public:
    static constexpr const char* NOM_MUTEX = "QOVA-TECH.QOVA-Zozo.Instance";
    static constexpr const char* FICHIER_PID = "pinlet.pid";

    explicit VerrouInstance(const std::filesystem::path& state_dir);
    // Releases what this object holds, as `liberer` does.
    ~VerrouInstance();
    VerrouInstance(const VerrouInstance&) = delete;
    VerrouInstance& operator=(const VerrouInstance&) = delete;

    // The process number of another running instance (-1 on Windows when its number is not
    // known), or nullopt. A stale pid file (no such process, or another program) counts as
    // none. On Windows this also takes the named mutex when nobody holds it.
    std::optional<long> instance_active();

    // Whether process `pid` is this application: this very process, a process whose command
    // line names qova-memo or pinlet (any case), or one whose command line cannot be read.
    bool _est_qova_voro(long pid) const;

    // Takes an exclusive lock on the pid file, held until `liberer` or the end of the process,
    // and writes this process's number into it. False when another process holds the lock:
    // of several instances started at once exactly one wins, whatever `instance_active` said.
    // Failures to open or write the file throw std::system_error.
    bool prendre();

    // Removes the pid file if it holds this process's number, then lets the mutex go.
    // Never fails.
    void liberer() noexcept;

    const std::filesystem::path& fichier() const { return fichier_; }

  private:
    std::optional<long> pid_du_fichier() const;

    std::filesystem::path fichier_;
    platform::VerrouSysteme systeme_;
};

}  // namespace qova::app
