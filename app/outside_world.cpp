/*
 * Passes each question straight to Qt or the C library when it is asked and keeps no state between
 * calls. The save dialog and the message box hold their caller in exec(), whose nested event loop
 * goes on delivering events, so other handlers can run before the answer is back. The Qt calls
 * need the application object to exist first.
 */
#include "app/outside_world.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>
#include <chrono>
#include <ctime>

QString DesktopWorld::ProgramPath()
{
    return QCoreApplication::applicationFilePath();
}

archive::Moment DesktopWorld::Now()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm counts years from 1900 and months from 0: 124 and 0 become year 2024, month 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

Qt::KeyboardModifiers DesktopWorld::Modifiers()
{
    // Asks the window system for the keys held now; keyboardModifiers() would give the state as of
    // the last event received.
    return QGuiApplication::queryKeyboardModifiers();
}

std::optional<OutsideWorld::SavePath> DesktopWorld::AskSavePath(QWidget* owner, const SavePath& proposed,
                                                                const QStringList& filters)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The report is written fresh each time; asking before replacing one
    // would only stand between the shopkeeper and the report.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    // Comes after setNameFilters, since only a name already in the list can be selected. An index
    // outside it is passed over: of two filters, 0 and 1 are taken, 2 is not.
    if (proposed.filter >= 0 && proposed.filter < filters.size())
        dialog.selectNameFilter(filters.at(proposed.filter));
    dialog.selectFile(proposed.path);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return SavePath{dialog.selectedFiles().constFirst(), filters.indexOf(dialog.selectedNameFilter())};
}

QMessageBox::StandardButton DesktopWorld::Ask(QWidget* owner, const QString& caption, const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, caption, text, buttons);
    const int answer = box->exec();
    // Closing the box is no answer at all.
    return box->clickedButton() ? QMessageBox::StandardButton(answer) : QMessageBox::NoButton;
}

void DesktopWorld::Open(const QString& path)
{
    // A file URL, never a command line: the path cannot become a command.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons)
{
    // With an `owner` the box is also its Qt child, so the caller must destroy the box first.
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption, text, buttons, owner);
    // Enter alone never answers Yes.
    if (buttons.testFlag(QMessageBox::No))
        box->setDefaultButton(QMessageBox::No);
    return box;
}
