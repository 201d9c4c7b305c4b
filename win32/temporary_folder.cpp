#include "win32/temporary_folder.h"

#include <cstddef>

#include "archive/os/os.h"

namespace win32 {
namespace {

using archive::os::IsSeparator;

// A letter's capital, as the file system pairs them.
char16_t Capital(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)  // à..þ, not ÷
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;  // ÿ, Ÿ
    // Latin Extended-A: capital and small side by side, the capital first
    // in these runs and second in the others; ı, ĸ, ŉ, Ÿ and ſ stand alone.
    const bool capitalEven = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool capitalOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (capitalEven)
        return static_cast<char16_t>(c & ~1);
    if (capitalOdd && c % 2 == 0)
        return static_cast<char16_t>(c - 1);
    return c;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Capital(a[i]) != Capital(b[i]))
            return false;
    }
    return true;
}

// The path's next name from `at` on, past any separators; empty at the end.
std::u16string_view NextName(std::u16string_view path, std::size_t& at)
{
    while (at < path.size() && IsSeparator(path[at]))
        ++at;
    const std::size_t start = at;
    while (at < path.size() && !IsSeparator(path[at]))
        ++at;
    return path.substr(start, at - start);
}

// A full path: its names, and whether the first two are a share's server
// and share rather than a drive's.
struct FullPath {
    std::u16string_view names;
    bool share = false;
};

FullPath Parse(std::u16string_view path)
{
#ifdef _WIN32
    if (path.starts_with(u"\\\\?\\UNC\\"))
        return {path.substr(8), true};
    if (path.starts_with(u"\\\\?\\"))
        return {path.substr(4), false};
    return {path, path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])};
#else
    // "//" is "/" here: no share begins with it.
    return {path, false};
#endif
}

// How many of the path's first names only say which drive it is on: a
// share's server and share, a drive's "D:"; none under "/".
std::size_t DriveNames([[maybe_unused]] const FullPath& path)
{
#ifdef _WIN32
    if (path.share)
        return 2;
    const std::u16string_view p = path.names;
    const bool letter = p.size() >= 2 && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
    if (letter && p[1] == u':' && (p.size() == 2 || IsSeparator(p[2])))
        return 1;
#endif
    return 0;
}

// Whether the path names a whole drive and no folder on it; an empty one
// has no names either.
bool WholeDrive(const FullPath& path)
{
    std::size_t at = 0, names = 0;
    while (!NextName(path.names, at).empty())
        ++names;
    return names <= DriveNames(path);
}

bool LiesIn(const FullPath& folder, const FullPath& parent)
{
    if (folder.share != parent.share)
        return false;
    std::size_t inFolder = 0, inParent = 0;
    for (;;) {
        const std::u16string_view name = NextName(parent.names, inParent);
        if (name.empty())
            return true;
        if (!SameName(name, NextName(folder.names, inFolder)))
            return false;
    }
}

}  // namespace

bool RunsFromTemporaryFolder(std::u16string_view programFolder, std::u16string_view temporaryFolder)
{
    const FullPath temporary = Parse(temporaryFolder);
    return !WholeDrive(temporary) && LiesIn(Parse(programFolder), temporary);
}

}  // namespace win32
