// The world outside the sheet window on Qt: the local clock, the keyboard's
// modifiers, Qt's message box and save dialog, and the thread beside the
// window that a click's file work runs on while the window goes on drawing
// itself; that work reaches the desktop's trash and "open with".
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "dialog/frame.h"

class QWidget;

class DesktopWorld final : public dialog::World {
public:
    // The window that owns the message boxes and save dialogs.
    void SetOwner(QWidget* window) { m_owner = window; }

    bool KeyDown(dialog::Key key) override;
    dialog::Screen ScreenMeasures() override;
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override;
    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice& proposed,
                                                  const std::vector<dialog::FileFilter>& filters) override;
    std::filesystem::path ProgramPath() override;
    archive::Moment Now() override;
    std::unique_ptr<slip::Printer> AskPrinter(std::u16string_view documentName) override;
    std::filesystem::path DraftFolder() override;
    void Await(const std::function<void(dialog::Outside&)>& work, const Tick& tick) override;

private:
    QPointer<QWidget> m_owner;
};

// The desktop's calls the work beside the window makes: the trash and
// "open with", neither waiting for the window's thread.
class DesktopOutside final : public dialog::Outside {
public:
    void Open(const std::filesystem::path& path) override;
    std::error_code Delete(const std::filesystem::path& path, Removal how) override;
};

// The save dialog's type list as Qt names it: "Html file (*.html)".
[[nodiscard]] QStringList FilterNames(const std::vector<dialog::FileFilter>& filters);

// The message box Ask shows: no icon, the caption, text and buttons given.
[[nodiscard]] std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& caption, const QString& text,
                                                          QMessageBox::StandardButtons buttons);
