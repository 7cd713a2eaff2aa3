#pragma once

#include <exception>
#include <string>

namespace qova::app {

// What the log shows of an error caught in a timer or a callback: its type and its message
// (C++ exceptions carry no call stack).
std::string trace(const std::exception& erreur);

}  // namespace qova::app
