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
