// A settings write checked by a GoogleTest assertion, so that a failure shows its reason:
//   ASSERT_TRUE(Stored(WriteSetting(ini, settings::GameFolder, folder)));
#pragma once

#include "common/Settings.h"

#include <gtest/gtest.h>

namespace visagist::testing {

inline ::testing::AssertionResult Stored(const SettingsResult& result) {
    if (result.Ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << DescribeSettingsFailure(result);
}

} // namespace visagist::testing
