// Entry of the desktop application's module, loaded by `qova-memo run` (app/bureau.h).
#include "app/bureau.h"
#include "ai/ia_locale.h"
#include "app/application.h"

extern "C" __attribute__((visibility("default"))) int qova_bureau_run(
    qova::platform::Plateforme* plate) {
    std::unique_ptr<qova::platform::Plateforme> propre(plate);
    return qova::app::Application(std::move(propre),
                                  qova::ai::sources_d_essai(qova::ai::IALocale::plateforme()))
        .run();
}
