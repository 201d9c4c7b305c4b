// Runs the GUI tests inside one QApplication, as the programs do.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/test_main.h"

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Archives the tests delete go to a trash of this run, not the user's.
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return numora_test::RunAllTests();
}
