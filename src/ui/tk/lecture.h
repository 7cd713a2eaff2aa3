#pragma once

#include <functional>

namespace qova::ui::tk {

// Runs `action` on the user-interface thread whenever the descriptor `fd` (which it does not
// own) has something to read; the action must read it, or it runs again at once. An error
// the action throws is logged and the loop goes on.
class SurLecture {
  public:
    SurLecture(int fd, std::function<void()> action);
    ~SurLecture();
    SurLecture(const SurLecture&) = delete;
    SurLecture& operator=(const SurLecture&) = delete;

  private:
    static void lisible(void* donnees, int masque);
    int fd_;
    std::function<void()> action_;
};

}  // namespace qova::ui::tk
