/*
 * Passes the platform to the desktop module's entry as a raw pointer, giving up ownership.
 */
#include "app/bureau.h"

#include "platform/processes/module.h"
#include "platform/system/base.h"

namespace qova::app {

int lancer_bureau(std::unique_ptr<platform::Plateforme> plate) {
    return QOVA_ENTREE_MODULE("qova-memo-bureau.so", qova_bureau_run)(plate.release());
}

}  // namespace qova::app
