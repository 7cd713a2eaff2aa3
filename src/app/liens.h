#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qova::app {

// The product page for a language ("fr-CA" and "FR" count as "fr"), else the default page.
std::string url_produit(std::optional<std::string_view> langue = std::nullopt);

}  // namespace qova::app
