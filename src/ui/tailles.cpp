/*
 * Rounds to one decimal before testing for ".0", so 4.04 becomes "4"; otherwise the point gives
 * way to the language's separator.
 */
#include "ui/tailles.h"

#include <algorithm>

#include <fmt/format.h>

#include "i18n/traduction.h"

namespace qova::ui {

std::string taille_go(double go) {
    std::string nombre = fmt::format("{:.1f}", go);
    if (nombre.ends_with(".0")) {
        nombre.resize(nombre.size() - 2);
    } else {
        const std::string virgule = i18n::t("nombre.virgule");
        nombre.replace(nombre.find('.'), 1, virgule);
    }
    return i18n::t("unite.go", {{"nombre", nombre}});
}

}  // namespace qova::ui
