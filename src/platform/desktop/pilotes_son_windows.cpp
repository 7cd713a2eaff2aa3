/*
 * Has nothing to silence on Windows, so the call returns at once.
 */
#include "platform/desktop/pilotes_son.h"

namespace qova::platform {

void faire_taire_pilotes_son() {}

}  // namespace qova::platform
