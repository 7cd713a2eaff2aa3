#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qova::app {

// The product page for a language ("fr-CA" and "FR" count as "fr"), else the default page.
std::string url_produit(std::optional<std::string_view> langue = std::nullopt);

// Opens the address in the system's default browser, never one chosen by the program.
// Any failure gives false; nothing is thrown.
bool ouvrir(const std::string& url);

}  // namespace qova::app
