// Linked into every Qt program the tests run. Under ThreadSanitizer, the
// tasks Qt Gui's painting hands to Qt's thread pool run on the painting
// thread: Qt, not built for ThreadSanitizer, hands them over under locks it
// cannot see. Calls from Qt's libraries reach this definition before their
// own. The program's own threads are never Qt's.
#include <QThreadPool>
#include <functional>

#if defined(__SANITIZE_THREAD__)
void QThreadPool::start(std::function<void()> functionToRun, int)
{
    functionToRun();
}
#endif
