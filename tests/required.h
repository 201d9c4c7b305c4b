// Tests that a machine may be unable to run (no strace, no loop devices, no
// mount namespace, no FUSE) skip there, and ctest shows them as skipped.
// In CI (CI=true) the power-cut and shared-folder tests must run: a skip
// there fails instead, so they are never dropped without a word.
#pragma once

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace numora_test {

inline bool InCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace numora_test

// Skips the test with `why`, or fails it in CI.
#define NUMORA_SKIP_OUTSIDE_CI(why)                               \
    do {                                                          \
        if (numora_test::InCi())                                  \
            FAIL() << "must run in CI, but cannot here: " << why; \
        else                                                      \
            GTEST_SKIP() << why;                                  \
    } while (false)
