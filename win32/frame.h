// The Win32 frame: the dialog of resource 102 run by the system's dialog
// manager, its controls addressed by id for the toolkit-free dialog, and
// the world outside (keys, screen, message box, save dialog, shell) through
// the Windows interfaces themselves.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "dialog/basic_dialog.h"
#include "dialog/dialog.h"
#include "dialog/till_edition.h"

namespace win32 {

// The desktop's colours, read each time a field is drawn: the system's, or
// a test's answer where Wine cannot switch High Contrast on.
class DesktopColours {
public:
    virtual ~DesktopColours() = default;
    // A system colour by its COLOR_ index, as GetSysColor gives it.
    [[nodiscard]] virtual COLORREF SystemColour(int index) const = 0;
    // Whether High Contrast is on (SPI_GETHIGHCONTRAST).
    [[nodiscard]] virtual bool HighContrast() const = 0;
};

// The system's own colours and High Contrast setting.
[[nodiscard]] const DesktopColours& SystemColours();

// Runs an edition's dialog as the program's one modal dialog and returns
// when the user ends it (Esc or the close box). The dialog is made by
// `make` on the frame's controls and world before the window opens; its
// fields are drawn in `colours`.
int RunDialog(HINSTANCE instance, const dialog::Template& resource,
              const std::function<std::unique_ptr<dialog::Dialog>(dialog::Controls&, dialog::World&)>& make,
              const DesktopColours& colours = SystemColours());

// The full and bank editions; the basic edition.
int RunTill(HINSTANCE instance, const dialog::TillEdition& edition);
int RunBasic(HINSTANCE instance, const basic::BasicEdition& edition);

}  // namespace win32
