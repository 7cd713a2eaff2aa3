#pragma once

#include <chrono>

namespace qova::platform {

// Whether something accepts TCP connections on 127.0.0.1 at `port` within `delai`; the
// connection is closed at once. Never throws.
bool port_ouvert(int port, std::chrono::milliseconds delai);

// Whether every socket listening on TCP `port` belongs to the user running this program, and
// there is one: a server another local user started must not receive what the user types.
// Read from /proc/net/tcp and tcp6; always true where the system offers no such view.
bool ecoute_de_l_utilisateur(int port);

}  // namespace qova::platform
