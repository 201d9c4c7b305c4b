// Runs the tests of one program. A test that skipped because the machine
// cannot make what it needs leaves the program's exit code at 77, which
// ctest shows as skipped rather than passed; any failure still fails it.
#include <gtest/gtest.h>

#include "tests/test_main.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return numora_test::RunAllTests();
}
