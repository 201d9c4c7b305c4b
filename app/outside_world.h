// Everything the sheet asks of the world outside its window: the clock, the
// modifier keys held, the save dialog, message boxes and the desktop's
// "open with". Tests answer in its place.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <Qt>
#include <memory>
#include <optional>

#include "archive/record.h"

class QWidget;

class OutsideWorld {
public:
    virtual ~OutsideWorld() = default;

    // The full path of the running program file; its archive lies beside it.
    virtual QString ProgramPath() = 0;
    // The local time now.
    virtual archive::Moment Now() = 0;
    // The modifier keys held right now (Shift, Ctrl).
    virtual Qt::KeyboardModifiers Modifiers() = 0;
    // What a save dialog was confirmed with: the full path as typed (no
    // extension added) and the index of the type chosen in the list.
    struct SavePath {
        QString path;
        qsizetype filter = 0;
    };
    // A save dialog owned by `owner`, proposing `proposed.path` (a name, or
    // a full path whose folder it opens in) with the type at
    // `proposed.filter` of `filters` selected; what was chosen, or nothing
    // when cancelled.
    virtual std::optional<SavePath> AskSavePath(QWidget* owner, const SavePath& proposed,
                                                const QStringList& filters) = 0;
    // A message box without icon; the button pressed (NoButton when closed).
    virtual QMessageBox::StandardButton Ask(QWidget* owner, const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons) = 0;
    // Opens a file with the program the desktop associates with it.
    virtual void Open(const QString& path) = 0;
};

// The message box Ask shows: no icon, the caption, text and buttons given.
[[nodiscard]] std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& caption, const QString& text,
                                                          QMessageBox::StandardButtons buttons);

// The real world: local clock, keyboard state, Qt dialogs, the desktop.
class DesktopWorld final : public OutsideWorld {
public:
    QString ProgramPath() override;
    archive::Moment Now() override;
    Qt::KeyboardModifiers Modifiers() override;
    std::optional<SavePath> AskSavePath(QWidget* owner, const SavePath& proposed, const QStringList& filters) override;
    QMessageBox::StandardButton Ask(QWidget* owner, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons) override;
    void Open(const QString& path) override;
};
