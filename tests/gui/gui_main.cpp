// Runs the GUI tests inside one QApplication, as the programs do.
#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

#include "tests/test_main.h"
#ifdef NUMORA_OWN_MOUNTS
#include "tests/mounts.h"
#endif

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer, the tasks Qt Gui's painting hands to Qt's thread
// pool run on the painting thread: Qt, not built for ThreadSanitizer, hands
// them over under locks it cannot see. Calls from Qt's libraries reach this
// definition before their own. The program's threads are not Qt's.
void QThreadPool::start(std::function<void()> functionToRun, int)
{
    functionToRun();
}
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
