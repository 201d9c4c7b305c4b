// How long one keystroke in a count field takes on the till window: the key
// event, the row value, the grand total over fifteen rows and the buttons.
// Runs offscreen; prints microseconds per keystroke.
//
//   keystroke_bench [keystrokes]
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_world.h"
#include "app/qt_frame.h"
#include "editions/numora/numora_rules.h"

namespace {

template <class F>
double MicrosPer(int times, F&& step)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i)
        step(i);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / times;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int times = argc > 1 ? std::atoi(argv[1]) : 20000;

    DesktopWorld world;  // nothing outside the window is asked during typing
    TillWindow dialog(numora::kRules, world);
    dialog.show();
    auto* count = dialog.findChild<QLineEdit*>(QStringLiteral("count500"));
    auto* coins = dialog.findChild<QLineEdit*>(QStringLiteral("count050"));
    QTest::keyClicks(coins, QStringLiteral("37"));  // more than one row in the total

    // A typed digit then a Backspace: each is one change of the field.
    const double keystroke =
        MicrosPer(times, [&](int i) { QTest::keyClick(count, i % 2 ? Qt::Key_Backspace : Qt::Key_7); });
    // The change handler alone, without key event delivery.
    const double handler = MicrosPer(times, [&](int i) { count->setText(i % 2 ? QString() : QStringLiteral("12")); });
    std::printf("keystroke in a count field: %.2f us (key event, row, total, buttons)\n", keystroke);
    std::printf("count-change handler alone:  %.2f us\n", handler);
    return 0;
}
