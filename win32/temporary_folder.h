// Whether the program runs from the user's temporary folder. A program
// opened from inside a zip runs from a copy there, and Windows empties that
// folder later, with the archive written beside the program.
#pragma once

#include <string_view>

namespace win32 {

// Whether `programFolder` is `temporaryFolder` or lies inside it. Paths are
// compared by their names, split at the system's separators (os.h) and
// with separators doubled or at the end ignored; letters compare without
// regard to case, as Windows pairs them (ASCII, Latin-1 and Latin Extended-A,
// the letters of European names). On Windows a "\\?\" prefix is ignored and
// a share ("\\server\share") is never a drive's folder of the same names.
// Both are full paths in the same form: long names, not 8.3 ones.
//
// A temporary folder that is a whole drive ("D:\", "D:", a share's root
// "\\server\share\", "/") holds every program on it, not only the copies
// the system empties: then, as with an empty one, nothing runs from it.
[[nodiscard]] bool RunsFromTemporaryFolder(std::u16string_view programFolder, std::u16string_view temporaryFolder);

}  // namespace win32
