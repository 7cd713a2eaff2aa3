#pragma once

namespace qova::platform {
class Plateforme;
}

namespace qova::app {

// The two start-up lines of the log: product, version, system and executable, then the four
// folders in use.
void journal_demarrage(const platform::Plateforme& plate);

}  // namespace qova::app
