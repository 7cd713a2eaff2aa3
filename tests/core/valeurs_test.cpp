/*
 * Checks the readers that turn a JSON value of unknown type into an int or a text, and give back
 * the caller's fallback when it does not fit.
 */
#include "core/valeurs.h"

#include <gtest/gtest.h>

namespace qova::core {
namespace {

TEST(LireEntier, NumbersAndIntegerTextsReadOtherValuesFallBack) {
    struct Cas {
        nlohmann::ordered_json valeur;
        int attendu;
    };
    // 7.9 is cut to 7, and spaces around a number are accepted but not a unit. Values too large
    // for int, such as 2 to the power 40, fall back instead of wrapping.
    const Cas cas[] = {
        {12, 12},
        {-3, -3},
        {7.9, 7},
        {"15", 15},
        {" 20 ", 20},
        {"12 min", -1},
        {"", -1},
        {"abc", -1},
        {nullptr, -1},
        {true, -1},
        {nlohmann::ordered_json::array(), -1},
        {1e300, -1},
        {"99999999999", -1},
        {static_cast<long long>(1) << 40, -1},
    };
    for (const Cas& c : cas) EXPECT_EQ(lire_entier(c.valeur, -1), c.attendu) << c.valeur.dump();
}

TEST(LireTexte, OnlyTextsAreTexts) {
    EXPECT_EQ(lire_texte("fr", "x"), "fr");
    // An empty text is still a text, so it does not trigger the fallback.
    EXPECT_EQ(lire_texte("", "x"), "");
    EXPECT_EQ(lire_texte(3, "x"), "x");
    EXPECT_EQ(lire_texte(nullptr, "x"), "x");
}

}  // namespace
}  // namespace qova::core
