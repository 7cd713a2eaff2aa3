#pragma once

#include <functional>
#include <memory>

#include "ui/tk/interpreteur.h"

namespace qova::ui {

// The timers of one part of the window: an action still pending when that part is destroyed
// does nothing, so a timer never reaches freed memory.
class Minuteries {
  public:
    explicit Minuteries(tk::Interpreteur& tk) : tk_(tk) {}
    ~Minuteries() { *vivant_ = false; }
    Minuteries(const Minuteries&) = delete;
    Minuteries& operator=(const Minuteries&) = delete;

    tk::Minuteur apres(int ms, std::function<void()> action) {
        return tk_.apres(ms, [vivant = vivant(), action = std::move(action)] {
            if (auto v = vivant.lock(); v && *v) action();
        });
    }

    // Expires with this object: listeners registered elsewhere check it before acting.
    std::weak_ptr<bool> vivant() const { return vivant_; }

  private:
    tk::Interpreteur& tk_;
    std::shared_ptr<bool> vivant_ = std::make_shared<bool>(true);
};

}  // namespace qova::ui
