#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace qova::app {

// Command words crossing from another thread (the tray's) to the user-interface thread.
class FileCommandes {
  public:
    void deposer(std::string mot) {
        std::lock_guard garde(verrou_);
        mots_.push_back(std::move(mot));
    }

    std::optional<std::string> prendre() {
        std::lock_guard garde(verrou_);
        if (mots_.empty()) return std::nullopt;
        std::string mot = std::move(mots_.front());
        mots_.pop_front();
        return mot;
    }

  private:
    std::mutex verrou_;
    std::deque<std::string> mots_;
};

}  // namespace qova::app
