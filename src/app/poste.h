#pragma once

#include <functional>

namespace qova::app {

// Posting a function from any thread to the user-interface thread, where it runs later; once
// the loop has ended a post is refused (false) and does nothing.
class Posteur {
  public:
    virtual ~Posteur() = default;
    virtual bool poster(std::function<void()> action) = 0;
};

}  // namespace qova::app
