#include "app/desktop_world.h"

#include "app/print_slip.h"
#include "app/qt_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include <unistd.h>

#include "archive/os/os.h"
#include "draft/draft.h"

namespace {

// What the work's thread ends the wait with, told apart from a quit.
constexpr int kWorkDone = 0x4e554d;

// Whether the user's trash can take a file: its folders made where they are
// missing, as the desktop makes them (a new account has none). Without
// them Qt would make "files" and "info" in the working folder instead.
bool HasHomeTrash()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        return false;
    namespace fs = std::filesystem;
    const fs::path trash = fs::path(data.toStdString()) / "Trash";
    std::error_code error;
    const bool made = !fs::exists(trash, error);
    for (const char* folder : {"files", "info"}) {
        fs::create_directories(trash / folder, error);
        if (error || !fs::is_directory(trash / folder, error))
            return false;
    }
    if (made)  // a trash is its owner's alone
        fs::permissions(trash, fs::perms::owner_all, fs::perm_options::replace, error);
    return true;
#else
    return true;
#endif
}

// Drops the user's input to every window while a click's work runs beside
// the window's thread: keys, clicks and the wheel change nothing. Drawing,
// the system's questions, timers and closing (which the dialog answers)
// go on.
class InputShield final : public QObject {
public:
    InputShield() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputShield() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputShield(const InputShield&) = delete;
    InputShield& operator=(const InputShield&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease: return true;
        default: return false;
        }
    }
};

}  // namespace

bool DesktopWorld::KeyDown(dialog::Key key)
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
    case dialog::Key::Shift: return held.testFlag(Qt::ShiftModifier);
    case dialog::Key::Control: return held.testFlag(Qt::ControlModifier);
    case dialog::Key::Enter: return false;  // the dialog knows which handler Enter caused
    }
    return false;
}

dialog::Screen DesktopWorld::ScreenMeasures()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect pixels = screen->geometry();
    return {pixels.width(), pixels.height(), int(screen->logicalDotsPerInchY())};
}

dialog::Answer DesktopWorld::Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons)
{
    const QMessageBox::StandardButtons offered =
        buttons == dialog::Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(m_owner, Q(caption), Q(text), offered);
    const int answer = box->exec();
    // Closing the box is no answer at all.
    if (!box->clickedButton())
        return dialog::Answer::Closed;
    switch (answer) {
    case QMessageBox::Yes: return dialog::Answer::Yes;
    case QMessageBox::No: return dialog::Answer::No;
    case QMessageBox::Ok: return dialog::Answer::Ok;
    default: return dialog::Answer::Closed;
    }
}

std::optional<dialog::SaveChoice> DesktopWorld::AskSavePath(const dialog::SaveChoice& proposed,
                                                            const std::vector<dialog::FileFilter>& filters)
{
    const QStringList names = FilterNames(filters);
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The report is written fresh each time; asking before replacing one
    // would only stand between the shopkeeper and the report.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(names);
    if (proposed.filter < std::size_t(names.size()))
        dialog.selectNameFilter(names.at(qsizetype(proposed.filter)));
    dialog.selectFile(Q(proposed.path));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const qsizetype chosen = names.indexOf(dialog.selectedNameFilter());
    return dialog::SaveChoice{dialog.selectedFiles().constFirst().toStdU16String(),
                              std::size_t(std::max<qsizetype>(0, chosen))};
}

void DesktopOutside::Open(const std::filesystem::path& path)
{
    // A file URL, never a command line: the path cannot become a command.
    // Made from the path's bytes, each one that is not plain escaped, so a
    // folder whose name is not text is still the one opened.
    const QUrl url = QUrl::fromEncoded("file://" + QByteArray::fromStdString(path.native()).toPercentEncoding("/"));
    // The desktop's services belong to the window's thread: handed over,
    // not waited for, since nothing is done with their answer.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
}

std::error_code DesktopOutside::Delete(const std::filesystem::path& path, Removal how)
{
    // Into the desktop's trash, so a year of counts deleted by mistake can be
    // taken back; for good only when the user said so. Qt's trash takes
    // names as text, and a path that is not text would reach it as another
    // file's name: such a one is left to the deletion for good.
    if (how == Removal::ToTrash) {
        const QByteArray bytes = QByteArray::fromStdString(path.native());
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) == bytes && HasHomeTrash() && QFile::moveToTrash(name))
            return {};
        // A file its folder does not let go of is no question of the trash.
        const std::filesystem::path folder = path.parent_path();
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
            return {errno, std::generic_category()};
        return std::make_error_code(std::errc::operation_not_supported);
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    return error;
}

std::filesystem::path DesktopWorld::ProgramPath()
{
    // Not applicationFilePath(): it is text, and empty for a folder whose
    // name is not, or whose path is longer than the system gives out.
    return archive::os::ProgramFile();
}

archive::Moment DesktopWorld::Now()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::filesystem::path DesktopWorld::DraftFolder()
{
    return draft::StateFolder();
}

std::unique_ptr<slip::Printer> DesktopWorld::AskPrinter(std::u16string_view documentName)
{
    return AskQtPrinter(m_owner, Q(documentName));
}

void DesktopWorld::Await(const std::function<void(dialog::Outside&)>& work, const Tick& tick)
{
    // What the work's thread shares with this one. Kept alive by the thread
    // too, since a program that ends does not wait for a folder that never
    // answers. The window's thread looks for the work's end itself: no Qt
    // event crosses between the two threads.
    struct Beside {
        DesktopOutside outside;
        std::atomic<bool> done{false};
    };
    const auto beside = std::make_shared<Beside>();
    const InputShield shield;
    std::thread thread([beside, work] {
        work(beside->outside);
        beside->done = true;
    });
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    bool overdue = false;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (beside->done)
            loop.exit(kWorkDone);
        else
            overdue = tick(std::chrono::milliseconds(clock.elapsed()));
    });
    ticks.start();
    const int ended = loop.exec();
    if (ended != kWorkDone) {
        // The program is asked to end (every event loop of the thread is
        // told to quit, and none runs again): it waits here for the work,
        // which may be writing a record, or until the work is overdue.
        while (!beside->done && !overdue)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!beside->done) {
            thread.detach();
            std::quick_exit(ended);
        }
    }
    thread.join();
}

QStringList FilterNames(const std::vector<dialog::FileFilter>& filters)
{
    QStringList names;
    for (const dialog::FileFilter& f : filters) {
        // "*.*" would match only names with a dot here; every file is "*".
        const QString pattern = f.pattern == u"*.*" ? QStringLiteral("*") : Q(f.pattern);
        names << Q(f.name) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return names;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption, text, buttons, owner);
    // Enter alone never answers Yes.
    if (buttons.testFlag(QMessageBox::No))
        box->setDefaultButton(QMessageBox::No);
    return box;
}
