// The Win32 frame: the dialog of resource 102 run by the system's dialog
// manager, with its controls (win32/controls.h) and the world outside
// (win32/world.h) handed to the toolkit-free dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "dialog/basic_dialog.h"
#include "dialog/dialog.h"
#include "dialog/till_edition.h"
#include "win32/controls.h"

namespace win32 {

using MakeDialog = std::function<std::unique_ptr<dialog::Dialog>(dialog::Controls&, dialog::World&)>;

// An edition's sheet window, open on this thread until destroyed. The
// dialog is made by `make` on the frame's controls and on the world, the
// desktop's own unless `world` names another (a test's), before the window
// opens; its fields are drawn in `colours`.
class Sheet {
public:
    Sheet(HINSTANCE instance, const dialog::Template& resource, const MakeDialog& make,
          const DesktopColours& colours = SystemColours(), dialog::World* world = nullptr);
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    ~Sheet();

    // Null when the window could not be made.
    [[nodiscard]] HWND Window() const { return m_window; }
    [[nodiscard]] dialog::Dialog& Dialog() const;
    // Whether the user ended the sheet and the dialog let them.
    [[nodiscard]] bool Ended() const;
    // One message of this thread's queue: the sheet's own keys, then the
    // dialog manager's, then the window it is for.
    void Pass(MSG& message);

    struct Session;  // what the dialog procedure is handed

private:
    std::unique_ptr<Session> m_session;
    HWND m_window = nullptr;
};

// Runs an edition's dialog as the program's one modal dialog and returns
// when the user ends it (Esc or the close box).
int RunDialog(HINSTANCE instance, const dialog::Template& resource, const MakeDialog& make,
              const DesktopColours& colours = SystemColours());

// The full and bank editions; the basic edition.
int RunTill(HINSTANCE instance, const dialog::TillEdition& edition);
int RunBasic(HINSTANCE instance, const basic::BasicEdition& edition);

}  // namespace win32
