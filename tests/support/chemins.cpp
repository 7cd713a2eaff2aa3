/*
 * Returns two paths that macros fix at compile time.
 */
#include "support/chemins.h"

namespace qova::test {

const char* binaire_qova() {
    return QOVA_BINARY;
}

const char* dossier_source() {
    return QOVA_SOURCE_DIR;
}

}  // namespace qova::test
