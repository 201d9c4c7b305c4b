// The world outside the sheet window on Windows: the keys, the screen, the
// message box and save dialog, the clock, and the thread beside the window
// that a click's file work runs on, with the shell's calls it may make.
#pragma once

#include <windows.h>

#include "dialog/frame.h"

namespace win32 {

class DesktopWorld final : public dialog::World {
public:
    // The window that owns the message boxes and the save dialog.
    void SetOwner(HWND window) { m_owner = window; }

    bool KeyDown(dialog::Key key) override;
    dialog::Screen ScreenMeasures() override;
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override;
    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice& proposed,
                                                  const std::vector<dialog::FileFilter>& filters) override;
    void Await(const std::function<void(dialog::Outside&)>& work, const Tick& tick) override;
    std::filesystem::path ProgramPath() override;
    archive::Moment Now() override;
    std::unique_ptr<slip::Printer> AskPrinter(std::u16string_view documentName) override;
    std::filesystem::path DraftFolder() override;

    // The session ends (WM_ENDSESSION) while a click's work runs: returns
    // once the work is back or overdue, since Windows may end the program
    // as soon as this returns.
    void FinishBeforeSessionEnds();

private:
    HWND m_owner = nullptr;
    // The work running beside the window, its start and its tick.
    HANDLE m_working = nullptr;
    ULONGLONG m_started = 0;
    const Tick* m_tick = nullptr;
};

}  // namespace win32
