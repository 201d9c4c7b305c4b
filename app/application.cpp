#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/desktop_world.h"
#include "app/program_icon.h"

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
    const std::unique_ptr<QDialog> dialog = makeDialog(world);
    world.SetOwner(dialog.get());
    dialog->exec();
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
