#include "app/desktop_world.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "draft/draft.h"

namespace {

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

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
// the window's thread: keys, clicks and the wheel change nothing, and
// neither Esc nor the close box ends the program in the middle of a record.
// Drawing, the system's questions and timers go on.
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
        case QEvent::Close: event->ignore(); return true;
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

void DesktopWorld::Open(std::u16string_view path)
{
    // A file URL, never a command line: the path cannot become a command.
    const QUrl url = QUrl::fromLocalFile(Q(path));
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // The desktop's services belong to the window's thread, which goes on
    // running its events while the work waits.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [url] { QDesktopServices::openUrl(url); }, Qt::BlockingQueuedConnection);
}

std::error_code DesktopWorld::Delete(std::u16string_view path, Removal how)
{
    // Into the desktop's trash, so a year of counts deleted by mistake can be
    // taken back; for good only when the user said so.
    if (how == Removal::ToTrash) {
        if (HasHomeTrash() && QFile::moveToTrash(Q(path)))
            return {};
        // A file its folder does not let go of is no question of the trash.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
            return {errno, std::generic_category()};
        return std::make_error_code(std::errc::operation_not_supported);
    }
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(path), error);
    return error;
}

std::u16string DesktopWorld::ProgramPath()
{
    return QCoreApplication::applicationFilePath().toStdU16String();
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

void DesktopWorld::Await(const dialog::Errand& errand, const std::function<void()>& work)
{
    using namespace std::chrono;
    const steady_clock::time_point start = steady_clock::now();
    const InputShield shield;
    QEventLoop loop;
    std::thread beside([&] {
        work();
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    bool busy = false;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const dialog::Errand::Shown shown = errand.At(duration_cast<milliseconds>(steady_clock::now() - start));
        if (shown.busy && !busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        busy = busy || shown.busy;
        ShowLine(shown.line);
    });
    tick.start();
    loop.exec();
    beside.join();
    tick.stop();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    ShowLine({});
}

void DesktopWorld::ShowLine(const std::u16string& line)
{
    if (!m_owner)
        return;
    if (line.empty()) {
        if (m_line)
            m_line->hide();
        return;
    }
    if (!m_line) {
        // The desktop's own tooltip colours: a pair that reads on light,
        // dark and high-contrast themes alike.
        m_line = new QLabel(m_owner);
        m_line->setObjectName(QStringLiteral("waitingLine"));
        m_line->setAutoFillBackground(true);
        m_line->setBackgroundRole(QPalette::ToolTipBase);
        m_line->setForegroundRole(QPalette::ToolTipText);
        m_line->setWordWrap(true);
        m_line->setMargin(m_line->fontMetrics().height() / 2);
        QFont font = m_line->font();
        font.setBold(true);
        m_line->setFont(font);
    }
    const QString text = Q(line);
    if (m_line->text() != text)
        m_line->setText(text);
    // Across the foot of the window, over whatever lies there while it waits.
    const int width = m_owner->width();
    const int height = m_line->heightForWidth(width);
    m_line->setGeometry(0, m_owner->height() - height, width, height);
    m_line->raise();
    m_line->show();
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
