#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTranslator>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "app/desktop_world.h"
#include "app/program_icon.h"
#include "app/qt_frame.h"

namespace {

// SIGTERM and SIGHUP reach the window's thread through a pipe: a signal
// handler may do no more than write to it.
int g_endPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_endPipe[1], &byte, 1);
    errno = saved;
}

bool CatchEndSignals()
{
    if (::pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGHUP, &action, nullptr) == 0;
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info, const DialogFactory& makeDialog)
{
    // The layout is computed in physical pixels from the real DPI.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(info.name));
    QApplication::setOrganizationName(QString::fromLatin1(info.name));
    QApplication::setApplicationVersion(QStringLiteral(NUMORA_VERSION));
    QApplication::setWindowIcon(ProgramIcon());
    InstallQtTranslations(app);

    DesktopWorld world;
    const std::unique_ptr<QtFrame> frame = makeDialog(world);
    world.SetOwner(frame.get());
    dialog::Dialog& dialog = *frame->AttachedDialog();

    // An end the user did not choose is no closing: the sheet's draft is
    // written at once and kept for the next start. (Esc, Alt+F4 and the
    // close box ask the dialog, which discards it.)
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &app, [&](QSessionManager&) { dialog.OnSessionEnding(true); },
        Qt::DirectConnection);
    std::unique_ptr<QSocketNotifier> endSignals;
    if (CatchEndSignals()) {
        endSignals = std::make_unique<QSocketNotifier>(g_endPipe[0], QSocketNotifier::Read);
        QObject::connect(endSignals.get(), &QSocketNotifier::activated, [&] {
            // Ends the program as a quit does: every loop ends, whatever box
            // is open, once a record being written is back.
            dialog.OnSessionEnding(true);
            QCoreApplication::exit(0);
        });
    }
    frame->exec();
    return 0;
}

bool InstallQtTranslations(QCoreApplication& app)
{
    // Qt's own dialogs and buttons ("Sì", "Annulla") in the user's language;
    // where Qt has no translation they stay English.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
