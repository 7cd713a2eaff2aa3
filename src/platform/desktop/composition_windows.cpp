#include "platform/desktop/composition.h"

namespace qova::platform {

// Windows composes dead keys in the system's own input handling: there is no table to cache.
void preparer_cache_composition() {}

}  // namespace qova::platform
