#pragma once

#include <string>

namespace qova::core {

// A random version-4 UUID in its 36-character lowercase form (pending actions use it).
std::string uuid4();

// "loc_" and the first 20 hexadecimal digits of a random UUID: the id of a local record.
std::string nouvel_id_local();

}  // namespace qova::core
