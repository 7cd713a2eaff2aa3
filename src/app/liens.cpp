/*
 * Finds the product page matching a language tag's first two characters, lower-cased.
 */
#include "app/liens.h"

#include <cctype>

#include "core/branding.h"

namespace qova::app {

std::string url_produit(std::optional<std::string_view> langue) {
    std::string code(langue.value_or("").substr(0, 2));
    // The cast is needed: std::tolower is undefined for negative char values.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& page : core::PRODUCT_URLS)
        if (page.langue == code) return std::string(page.url);
    return std::string(core::PRODUCT_URL_DEFAUT);
}

}  // namespace qova::app
