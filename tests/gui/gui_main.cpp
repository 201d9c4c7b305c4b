// Runs the GUI tests inside one QApplication, as the programs do.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/test_main.h"
#ifdef NUMORA_OWN_MOUNTS
#include "tests/mounts.h"
#endif

int main(int argc, char** argv)
{
#ifdef NUMORA_OWN_MOUNTS
    // While this is the only thread: a process with threads cannot leave
    // the machine's mount namespace. Why not, if not, the test itself says.
    (void)numora_test::PrivateMounts();
#endif
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Archives the tests delete go to a trash of this run, not the user's.
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return numora_test::RunAllTests();
}
