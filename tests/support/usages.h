#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/storage.h"

namespace qova::test {

// A file store's two uses, for tests that must hold for both: the running program's threads
// and a command's single connection.
inline const auto USAGES = ::testing::Values(core::Usage::partage, core::Usage::ponctuel);

inline std::string nom_usage(const ::testing::TestParamInfo<core::Usage>& info) {
    return info.param == core::Usage::partage ? "partage" : "ponctuel";
}

}  // namespace qova::test
