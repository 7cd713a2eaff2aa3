#pragma once

#include <string>

namespace qova::platform {

// The system's name and release with the machine type, such as "Linux 6.1.0-18-amd64 (x86_64)".
std::string description_systeme();

// Gives the calling thread a name the system shows (its first 15 bytes on Linux); nothing
// where the system has no such name.
void nommer_fil(const std::string& nom);

}  // namespace qova::platform
