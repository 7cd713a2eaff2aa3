#pragma once

#include <filesystem>

namespace qova::speech {

// One recording in progress, whatever captures it. Each recording owns its own state, so a
// stop running on a background thread only ever touches the recording it was given, never
// the next one the user may already have started.
class Enregistrement {
  public:
    virtual ~Enregistrement() = default;
    // Stops and returns the finished WAV file, which the caller then owns and deletes.
    // Raises DicteeIndisponible; no file is left behind when it does.
    virtual std::filesystem::path arreter() = 0;
    // Releases the microphone without producing a file. Never fails.
    virtual void fermer() noexcept = 0;
    // Whether the capture ended by itself (its maximum length reached, the device gone or
    // refused): `arreter` then has only to collect what it left. Never waits.
    virtual bool termine() = 0;
};

}  // namespace qova::speech
