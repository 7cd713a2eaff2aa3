#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace qova::app {

// Command words crossing from another thread (the tray's) to the user-interface thread.
class FileCommandes {
  public:
    // `reveil` is called after each word is left, on the depositing thread: it asks the
    // user-interface thread to take the words. Set it before any other thread deposits.
    void reveiller_par(std::function<void()> reveil) { reveil_ = std::move(reveil); }

    void deposer(std::string mot) {
        {
            std::lock_guard garde(verrou_);
            mots_.push_back(std::move(mot));
        }
        if (reveil_) reveil_();
    }

    std::optional<std::string> prendre() {
        std::lock_guard garde(verrou_);
        if (mots_.empty()) return std::nullopt;
        std::string mot = std::move(mots_.front());
        mots_.pop_front();
        return mot;
    }

  private:
    std::function<void()> reveil_;
    std::mutex verrou_;
    std::deque<std::string> mots_;
};

}  // namespace qova::app
