#pragma once

#include <string_view>

// The product's identity, quoted by the store's export, the interface and the command line.
namespace qova::core {

inline constexpr std::string_view PUBLISHER_NAME = "QOVA-TECH";
inline constexpr std::string_view EDITEUR = PUBLISHER_NAME;
inline constexpr std::string_view PRODUCT_NAME = "QOVA Zozo";
inline constexpr std::string_view PRODUIT = PRODUCT_NAME;
inline constexpr std::string_view PRODUCT_ID = "qova-memo";
inline constexpr std::string_view APP_ID = PRODUCT_ID;
// Identifier of the former product, still read when moving its folders and secrets.
inline constexpr std::string_view ANCIEN_APP_ID = "qova-pinlet";
inline constexpr std::string_view PRODUCT_SLOGAN =
    "Votre mémo intelligent, toujours à portée de bureau.";
inline constexpr std::string_view SLOGAN = PRODUCT_SLOGAN;
inline constexpr std::string_view VERSION = "0.5.1";

}  // namespace qova::core
