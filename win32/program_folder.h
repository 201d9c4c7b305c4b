// The check at a Windows program's start that its folder can keep an
// archive: a program opened from inside a zip runs from a copy in the
// user's temporary folder, which Windows empties later.
#pragma once

#include <string>

namespace win32 {

// The full path of the running program file.
[[nodiscard]] std::u16string ProgramFilePath();

// Whether the program goes on: its folder is not under the user's
// temporary folder (one that is a whole drive's root counts as none), or
// the user, warned, chose to go on anyway.
[[nodiscard]] bool ProgramFolderAccepted();

}  // namespace win32
