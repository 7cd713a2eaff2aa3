#pragma once

#include <functional>
#include <memory>
#include <mutex>

struct Tcl_Interp;
struct Tcl_ThreadId_;

namespace qova::ui::tk {

// Posting a function from any thread to the user-interface thread. The interpreter clears
// `vivant` before it goes away; from then on a post is refused and does nothing, and an event
// already queued finds the flag cleared and is dropped.
class Poste : public std::enable_shared_from_this<Poste> {
  public:
    Poste(Tcl_Interp* interp, Tcl_ThreadId_* fil) : interp_(interp), fil_(fil) {}

    // Queues `action` for the user-interface thread; false when the loop has ended.
    bool poster(std::function<void()> action);

    bool vivant() const;
    void eteindre();

    // Runs a posted action on the user-interface thread (called by the event procedure).
    void executer(std::function<void()>& action);

  private:
    mutable std::mutex verrou_;
    bool vivant_ = true;
    Tcl_Interp* interp_;
    Tcl_ThreadId_* fil_;
};

}  // namespace qova::ui::tk
