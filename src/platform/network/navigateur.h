#pragma once

#include <string>

namespace qova::platform {

// Opens the address in the system's default browser, never one chosen by the program.
// Any failure gives false; nothing is thrown.
bool ouvrir_adresse(const std::string& url);

}  // namespace qova::platform
