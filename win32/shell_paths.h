// What the Windows shell takes of a path: its recycle bin and its "Open"
// verb were made for paths of up to MAX_PATH characters, and take no
// "\\?\" form.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// Whether the recycle bin can take a file at `path`: it lies on a fixed disk
// of this computer, reached by a drive letter, and its full path is short
// enough for the shell. Elsewhere the shell would delete it for good,
// saying nothing, or not at all.
[[nodiscard]] bool OnDiskWithRecycleBin(std::u16string_view path);

// `path` as the shell's "Open" takes it: as it is when short enough, else
// its 8.3 short form where the disk keeps one and that is short enough.
[[nodiscard]] std::wstring ShellPath(std::u16string_view path);

}  // namespace win32
