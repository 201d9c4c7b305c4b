// Printing a slip on Windows: the system's print dialog (PrintDlgExW)
// chooses the printer and its settings, and GDI draws the laid-out pages
// (StartDocW, StartPage, TextOutW) in the system's message font.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "slip/print.h"

namespace win32 {

// Asks in the print dialog owned by `owner` for a printer to print the
// document `documentName` on; null when the dialog is cancelled or cannot
// open.
[[nodiscard]] std::unique_ptr<slip::Printer> AskSlipPrinter(HWND owner, std::u16string_view documentName);

}  // namespace win32
