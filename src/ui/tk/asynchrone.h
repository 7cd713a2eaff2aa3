#pragma once

#include <functional>
#include <optional>

#include "ui/tk/lecture.h"

namespace qova::ui::tk {

// A request that a signal handler may make: `marquer` only writes one byte to a pipe (the one
// thing a handler may safely do; Tcl's own async mark takes a mutex) and the loop, watching
// the pipe, runs the action on the user-interface thread.
class Asynchrone {
  public:
    explicit Asynchrone(std::function<void()> action);
    ~Asynchrone();
    Asynchrone(const Asynchrone&) = delete;
    Asynchrone& operator=(const Asynchrone&) = delete;

    // Async-signal-safe; requests made before the loop serves the pipe run the action once.
    void marquer() noexcept;

  private:
    void vider();
    int lecture_ = -1;
    int ecriture_ = -1;
    std::function<void()> action_;
    std::optional<SurLecture> veille_;
};

}  // namespace qova::ui::tk
