#include "ui/normalisation.h"

#include <glib.h>

#include <memory>

namespace qova::ui {

std::string forme_affichee(std::string_view texte) {
    std::unique_ptr<gchar, decltype(&g_free)> compose(
        g_utf8_normalize(texte.data(), static_cast<gssize>(texte.size()), G_NORMALIZE_NFC), g_free);
    return compose ? std::string(compose.get()) : std::string(texte);
}

}  // namespace qova::ui
