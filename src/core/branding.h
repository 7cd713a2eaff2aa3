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

// The publisher's site; its host is a neutral placeholder until the real one is known.
inline constexpr std::string_view PUBLISHER_URL = "https://qova-tech.example/";
inline constexpr std::string_view SUPPORT_URL = PUBLISHER_URL;

struct PageProduit {
    std::string_view langue;
    std::string_view url;
};
// The product's page on the publisher's site, by language.
inline constexpr PageProduit PRODUCT_URLS[] = {
    {"fr", "https://qova-tech.example/voro/"},
    {"en", "https://qova-tech.example/voro/en/"},
    {"es", "https://qova-tech.example/voro/es/"},
};
inline constexpr std::string_view PRODUCT_URL_DEFAUT = PRODUCT_URLS[0].url;

}  // namespace qova::core
