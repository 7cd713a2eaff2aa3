#pragma once

#include <functional>

namespace qova::ui::tk {

// A request that a signal handler may make: `marquer` only records it and wakes the loop;
// the action then runs on the user-interface thread, inside the event loop.
class Asynchrone {
  public:
    explicit Asynchrone(std::function<void()> action);
    ~Asynchrone();
    Asynchrone(const Asynchrone&) = delete;
    Asynchrone& operator=(const Asynchrone&) = delete;

    void marquer() noexcept;

  private:
    static int invoquer(void* donnees, void* interp, int code);
    void* jeton_;
    std::function<void()> action_;
};

}  // namespace qova::ui::tk
