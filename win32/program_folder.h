// The check at a Windows program's start that its folder can keep an
// archive: a program opened from inside a zip runs from a copy in the
// user's temporary folder, which Windows empties later.
#pragma once

#include <filesystem>

namespace win32 {

// Has every DLL loaded by name from now on come from the system's own
// folder only, never from the program's folder, where anyone may leave a
// uxtheme.dll or dwmapi.dll beside a program run from Downloads or a share
// (the system's dialogs load such DLLs by name). Called first thing by each
// program. A Windows 7 without its update KB2533623 lacks the call: there
// it does nothing and returns false.
bool SystemDllsOnly();

// The full path of the running program file; empty when Windows cannot tell.
[[nodiscard]] std::filesystem::path ProgramFilePath();

// Whether the program goes on: its folder is not under the user's
// temporary folder (one that is a whole drive's root counts as none), or
// the user, warned, chose to go on anyway.
[[nodiscard]] bool ProgramFolderAccepted();

}  // namespace win32
