#pragma once

#include <filesystem>

#include "app/suivi_fils.h"
#include "speech/fournisseur.h"
#include "ui/parametres.h"

namespace qova::app {

// What the settings window and the assistant get from the layers above them.

// The AI layer as the AI tab uses it: connection tests of the real provider chain on a thread
// of `travaux`.
ui::ServicesIA services_ia(SuiviFils& travaux);

// The dictation layer as the Dictation tab uses it: devices, the engine of a section (its
// default Vosk model under `data_dir`), capture from the default device. The download is the
// controller's own.
ui::ServicesDictee services_dictee(const std::filesystem::path& data_dir);
// What `moteur` has and lacks, as the Dictation tab and the assistant tell it.
ui::ServicesDictee::Moteur etat_dictee(const speech::FournisseurDictee& moteur,
                                       const std::filesystem::path& data_dir);

}  // namespace qova::app
