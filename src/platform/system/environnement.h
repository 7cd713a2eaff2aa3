#pragma once

#include <filesystem>

namespace qova::platform {

// The user's home folder (HOME, or USERPROFILE on Windows; the password database otherwise).
std::filesystem::path dossier_personnel();

}  // namespace qova::platform
