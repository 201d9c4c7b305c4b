// The exit code of a test program: a failure's, or 77 (ctest's "skipped")
// when a test skipped and none failed.
#pragma once

#include <gtest/gtest.h>

namespace numora_test {

inline constexpr int kSkipped = 77;

inline int RunAllTests()
{
    if (const int failed = RUN_ALL_TESTS())
        return failed;
    return testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkipped : 0;
}

}  // namespace numora_test
