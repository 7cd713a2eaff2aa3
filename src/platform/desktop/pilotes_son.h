#pragma once

namespace qova::platform {

// Silences the sound drivers' own messages on the standard error (ALSA and JACK print dozens
// of lines while a sound library probes them without a sound card; the user never needs
// them). Only drivers already loaded are touched. Nothing to do where drivers are quiet.
void faire_taire_pilotes_son();

}  // namespace qova::platform
