// The world outside the window as a test wants it: a fixed clock, chosen
// modifier keys, scripted answers for the save dialog and message boxes, and
// a log of what the program asked and opened. The work beside the window,
// the screen and the trash are the desktop's own.
#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

#include "app/desktop_world.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class FakeWorld final : public dialog::World {
public:
    QString programPath;
    archive::Moment now{2021, 3, 21, 9, 5};
    Qt::KeyboardModifiers modifiers;
    std::optional<QString> savePath;          // nothing: the save dialog is cancelled
    QList<std::optional<QString>> savePaths;  // answered first, one a save dialog
    qsizetype saveFilter = 0;                 // the type chosen with it
    bool realSaveDialog = false;              // the desktop's own save dialog instead
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QList<QMessageBox::StandardButton> answers;  // answered first, one a message box

    QStringList proposedNames;                    // what each save dialog proposed
    QList<qsizetype> proposedFilters;             // and the type it had selected
    QStringList saveFilters;                      // the filters of the last save dialog
    QStringList captions, texts;                  // every message box
    QList<QMessageBox::StandardButtons> buttons;  // and the buttons it offered
    QStringList opened;                           // every file handed to the desktop

    DesktopWorld desktop;  // its owner is the window under test

    bool KeyDown(dialog::Key key) override
    {
        return (key == dialog::Key::Shift && modifiers.testFlag(Qt::ShiftModifier)) ||
               (key == dialog::Key::Control && modifiers.testFlag(Qt::ControlModifier));
    }
    dialog::Screen ScreenMeasures() override { return desktop.ScreenMeasures(); }
    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice& proposed,
                                                  const std::vector<dialog::FileFilter>& filters) override
    {
        proposedNames << QString::fromStdU16String(proposed.path);
        proposedFilters << qsizetype(proposed.filter);
        saveFilters = FilterNames(filters);
        if (realSaveDialog)
            return desktop.AskSavePath(proposed, filters);
        if (proposedNames.size() > 100) {
            ADD_FAILURE() << "the save dialog keeps coming back";
            return std::nullopt;
        }
        const std::optional<QString> path = savePaths.isEmpty() ? savePath : savePaths.takeFirst();
        if (!path)
            return std::nullopt;
        return dialog::SaveChoice{path->toStdU16String(), std::size_t(saveFilter)};
    }
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons offered) override
    {
        buttons << (offered == dialog::Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
        captions << QString::fromUtf16(caption.data(), qsizetype(caption.size()));
        texts << QString::fromUtf16(text.data(), qsizetype(text.size()));
        switch (answers.isEmpty() ? answer : answers.takeFirst()) {
        case QMessageBox::Yes: return dialog::Answer::Yes;
        case QMessageBox::No: return dialog::Answer::No;
        case QMessageBox::Ok: return dialog::Answer::Ok;
        default: return dialog::Answer::Closed;
        }
    }
    void Open(std::u16string_view path) override { opened << QString::fromUtf16(path.data(), qsizetype(path.size())); }
    std::error_code Delete(std::u16string_view path, Removal how) override { return desktop.Delete(path, how); }
    std::u16string ProgramPath() override { return programPath.toStdU16String(); }
    archive::Moment Now() override { return now; }
    void Await(const dialog::Errand& errand, const std::function<void()>& work) override
    {
        desktop.Await(errand, work);
    }
};
