// The outside world as a test wants it: a fixed clock, chosen modifier keys,
// scripted answers for the save dialog and message boxes, and a log of what
// the program asked and opened.
#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

#include "app/outside_world.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class FakeWorld final : public OutsideWorld {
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

    QString ProgramPath() override { return programPath; }
    archive::Moment Now() override { return now; }
    Qt::KeyboardModifiers Modifiers() override { return modifiers; }
    std::optional<SavePath> AskSavePath(QWidget* owner, const SavePath& proposed, const QStringList& filters) override
    {
        proposedNames << proposed.path;
        proposedFilters << proposed.filter;
        saveFilters = filters;
        if (realSaveDialog)
            return DesktopWorld().AskSavePath(owner, proposed, filters);
        if (proposedNames.size() > 100) {
            ADD_FAILURE() << "the save dialog keeps coming back";
            return std::nullopt;
        }
        const std::optional<QString> path = savePaths.isEmpty() ? savePath : savePaths.takeFirst();
        if (!path)
            return std::nullopt;
        return SavePath{*path, saveFilter};
    }
    QMessageBox::StandardButton Ask(QWidget*, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons offered) override
    {
        buttons << offered;
        captions << caption;
        texts << text;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    void Open(const QString& path) override { opened << path; }
};
