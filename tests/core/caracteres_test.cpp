#include "core/caracteres.h"

#include <gtest/gtest.h>

namespace qova::core {
namespace {

TEST(PremiersCaracteres, CutsAtCharactersNeverInsideOne) {
    EXPECT_EQ(premiers_caracteres("abc", 5), "abc");
    EXPECT_EQ(premiers_caracteres("abc", 0), "");
    EXPECT_EQ(premiers_caracteres("déjà vu", 4), "déjà");
    EXPECT_EQ(premiers_caracteres("🕒🗑✎", 2), "🕒🗑");
    // A combining accent counts as a character of its own.
    EXPECT_EQ(premiers_caracteres("e\u0301t\u00e9", 2), "e\u0301");
}

}  // namespace
}  // namespace qova::core
