#pragma once

#include <string>
#include <string_view>

namespace qova::platform {

// "linux" or "windows": the system the program was built for.
std::string_view systeme();

// The system's name and release with the machine type, such as "Linux 6.1.0-18-amd64 (x86_64)".
std::string description_systeme();

// Gives the calling thread a name the system shows (its first 15 bytes on Linux); nothing
// where the system has no such name.
void nommer_fil(const std::string& nom);
// The name the system shows for the calling thread; empty where it keeps none.
std::string nom_systeme_du_fil();

// The language of the system's own interface ("fr", "en", "es") where the system has one
// beyond the environment's variables and locale (Windows); empty otherwise or when it is
// none of those.
std::string langue_interface_systeme();

// Hands the heap's free pages back to the system now. False when the C library has no way to
// (glibc's malloc_trim is looked up, not linked).
bool rendre_memoire();

}  // namespace qova::platform
