#pragma once

namespace qova::platform {

// The alarm sound of the desktop's sound theme, played through libcanberra in the background.
// Without a sound device or a theme nothing is played and nothing fails; that is logged once.
class Sonnerie {
  public:
    // Starts the event "alarm-clock-elapsed" once, or "bell" when the theme lacks it, and
    // returns without waiting for the end; false when nothing could be played.
    bool sonner();

  private:
    bool echec_signale_ = false;
};

}  // namespace qova::platform
