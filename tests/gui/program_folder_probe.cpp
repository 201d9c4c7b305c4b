// An edition's window as its Qt program runs it, with the program's path
// from the desktop's own world: copied into a folder under the edition's
// program name, it types a count of 3 notes of 500 and presses REGISTRA,
// writing every message box's text to its standard output ("BOX <text>",
// UTF-8, one line feed ended). The report's save dialog is cancelled.
//
//   program_folder_probe numora|orvanta|raziz [wait]
//
// With "wait" it writes "READY" once the window is open and presses
// REGISTRA only after a line comes on its standard input.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/desktop_world.h"
#include "app/qt_frame.h"
#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"

namespace {

// The desktop's world, but message boxes told on the output and answered
// with OK, no save dialog, nothing opened and no key held.
class ProbeWorld final : public dialog::World {
public:
    bool KeyDown(dialog::Key) override { return false; }
    dialog::Screen ScreenMeasures() override { return m_desktop.ScreenMeasures(); }
    dialog::Answer Ask(std::u16string_view, std::u16string_view text, dialog::Buttons) override
    {
        std::string line = QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
        for (char& c : line)
            if (c == '\n')
                c = ' ';
        std::cout << "BOX " << line << '\n' << std::flush;
        return dialog::Answer::Ok;
    }
    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice&,
                                                  const std::vector<dialog::FileFilter>&) override
    {
        return std::nullopt;
    }
    std::unique_ptr<slip::Printer> AskPrinter(std::u16string_view) override { return nullptr; }
    std::filesystem::path ProgramPath() override { return m_desktop.ProgramPath(); }
    archive::Moment Now() override { return {2021, 3, 21, 9, 5}; }
    void Await(const std::function<void(dialog::Outside&)>& work, const Tick& tick) override
    {
        m_desktop.Await(
            [&work](dialog::Outside& desktop) {
                Outside outside(desktop);
                work(outside);
            },
            tick);
    }
    DesktopWorld m_desktop;

private:
    // The desktop's trash; nothing opened.
    class Outside final : public dialog::Outside {
    public:
        explicit Outside(dialog::Outside& desktop) : m_desktop(desktop) {}
        void Open(const std::filesystem::path&) override {}
        std::error_code Delete(const std::filesystem::path& path, Removal how) override
        {
            return m_desktop.Delete(path, how);
        }

    private:
        dialog::Outside& m_desktop;
    };
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string edition = argc > 1 ? argv[1] : "";
    const bool wait = argc > 2 && std::string(argv[2]) == "wait";
    ProbeWorld world;
    std::unique_ptr<QDialog> window;
    if (edition == "numora")
        window = std::make_unique<TillWindow>(numora::kRules, world);
    else if (edition == "orvanta")
        window = std::make_unique<TillWindow>(orvanta::kRules, world);
    else if (edition == "raziz")
        window = std::make_unique<BasicWindow>(raziz::kRules, world);
    else
        return 2;
    world.m_desktop.SetOwner(window.get());
    window->show();
    auto* count = window->findChild<QLineEdit*>(QStringLiteral("count500"));
    auto* registra = window->findChild<QPushButton*>(QStringLiteral("registra"));
    if (count == nullptr || registra == nullptr)
        return 3;
    QTest::mouseClick(count, Qt::LeftButton);
    QTest::keyClick(count, '3');
    if (wait) {
        std::cout << "READY\n" << std::flush;
        std::string go;
        std::getline(std::cin, go);
    }
    QTest::mouseClick(registra, Qt::LeftButton);
    std::cout << "COUNT " << count->text().toStdString() << '\n';
    return 0;
}
