#pragma once

#include <string>

namespace qova::ui {

// A size in gigabytes as the current language writes it, one decimal at most: «1,1 Go»,
// "1.1 GB", «4 GB».
std::string taille_go(double go);

}  // namespace qova::ui
