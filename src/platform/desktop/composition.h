#pragma once

namespace qova::platform {

// Xlib parses the locale's compose table (dead keys, Compose sequences) again in every program
// that opens an input method: tens of thousands of small allocations, over 1 MB of heap held
// for the whole session. Given a cache folder it writes the parsed table there once and later
// maps it read-only, paged in only when a key is composed. This points it at the program's
// own cache folder (created private, as Xlib requires) unless the user chose a cache already.
// To be called before the display is opened; failing to make the folder changes nothing.
void preparer_cache_composition();

}  // namespace qova::platform
