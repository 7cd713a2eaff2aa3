// Entry of the desktop application's module, loaded by `qova-memo run` (app/bureau.h).
#include "app/bureau.h"
#include "ai/ia_locale.h"
#include "app/application.h"
#include "platform/http.h"

extern "C" __attribute__((visibility("default"))) int qova_bureau_run(
    qova::platform::Plateforme* plate) {
    std::unique_ptr<qova::platform::Plateforme> propre(plate);
    // The HTTP library's global set-up is not safe once threads run: no thread runs yet.
    qova::platform::initialiser_http();
    return qova::app::Application(std::move(propre),
                                  qova::ai::sources_d_essai(qova::ai::IALocale::plateforme()))
        .run();
}
