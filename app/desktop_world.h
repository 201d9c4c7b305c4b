// The world outside the sheet window on Qt: the local clock, the keyboard's
// modifiers, Qt's message box and save dialog, the desktop's trash and
// "open with", and the thread beside the window that a click's file work
// runs on while the window goes on drawing itself.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "dialog/frame.h"

class QLabel;
class QWidget;

class DesktopWorld final : public dialog::World {
public:
    // The window that owns the message boxes and save dialogs, shows the
    // busy cursor and the waiting line.
    void SetOwner(QWidget* window)
    {
        m_owner = window;
        ShowLine(m_notice);  // one the dialog asked for as it was made
    }

    bool KeyDown(dialog::Key key) override;
    dialog::Screen ScreenMeasures() override;
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override;
    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice& proposed,
                                                  const std::vector<dialog::FileFilter>& filters) override;
    void Open(std::u16string_view path) override;
    std::error_code Delete(std::u16string_view path, Removal how) override;
    std::u16string ProgramPath() override;
    archive::Moment Now() override;
    std::filesystem::path DraftFolder() override;
    void ShowNotice(std::u16string_view line) override
    {
        m_notice = line;
        ShowLine(m_notice);
    }
    void Await(const dialog::Errand& errand, const std::function<void()>& work) override;

private:
    // Shows `line` at the foot of the window, or hides it when empty.
    void ShowLine(const std::u16string& line);

    QPointer<QWidget> m_owner;
    QPointer<QLabel> m_line;
    std::u16string m_notice;
};

// The save dialog's type list as Qt names it: "Html file (*.html)".
[[nodiscard]] QStringList FilterNames(const std::vector<dialog::FileFilter>& filters);

// The message box Ask shows: no icon, the caption, text and buttons given.
[[nodiscard]] std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& caption, const QString& text,
                                                          QMessageBox::StandardButtons buttons);
