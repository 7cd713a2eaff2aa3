#include "platform/files/surveillance.h"

namespace qova::platform {

// The event loop has no file handlers on Windows: the caller keeps looking at the file.
SurveillanceFichier::SurveillanceFichier(const std::filesystem::path& fichier, Ecritures ecritures)
    : nom_(fichier.filename().string()), ecritures_(ecritures) {}

SurveillanceFichier::~SurveillanceFichier() = default;

bool SurveillanceFichier::vider() {
    return true;
}

}  // namespace qova::platform
