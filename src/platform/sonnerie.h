#pragma once

struct ca_context;

namespace qova::platform {

// The alarm sound of the desktop's sound theme, played through libcanberra in the background.
// Without a sound device or a theme nothing is played and nothing fails; that is logged once.
class Sonnerie {
  public:
    Sonnerie();
    ~Sonnerie();
    Sonnerie(const Sonnerie&) = delete;
    Sonnerie& operator=(const Sonnerie&) = delete;

    // Starts the event "alarm-clock-elapsed" once, or "bell" when the theme lacks it, and
    // returns without waiting for the end; false when nothing could be played.
    bool sonner();

  private:
    ca_context* contexte_ = nullptr;
    bool echec_signale_ = false;
};

}  // namespace qova::platform
