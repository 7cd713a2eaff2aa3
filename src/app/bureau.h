#pragma once

#include <memory>

namespace qova::platform {
class Plateforme;
}

namespace qova::app {

// Runs the desktop application (`run`) on the prepared platform; returns the exit status.
// The desktop side (windows, AI, dictation, sync, HTTP, keyring) is a module of its own,
// loaded here, so that one-shot commands start without loading its libraries. Throws
// std::runtime_error when the module cannot be loaded.
int lancer_bureau(std::unique_ptr<platform::Plateforme> plate);

}  // namespace qova::app

// The module's entry: takes ownership of `plate`. Exceptions reach the caller.
extern "C" int qova_bureau_run(qova::platform::Plateforme* plate);
