#include "archive/temporary_folder.h"

namespace archive {
namespace {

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

bool Separator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// The path's next name from `at` on, past any separators; empty at the end.
std::u16string_view NextName(std::u16string_view path, std::size_t& at)
{
    while (at < path.size() && Separator(path[at]))
        ++at;
    const std::size_t start = at;
    while (at < path.size() && !Separator(path[at]))
        ++at;
    return path.substr(start, at - start);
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

std::u16string_view WithoutLongPrefix(std::u16string_view path)
{
    return path.starts_with(u"\\\\?\\") ? path.substr(4) : path;
}

}  // namespace

bool LiesIn(std::u16string_view folder, std::u16string_view parent)
{
    folder = WithoutLongPrefix(folder);
    parent = WithoutLongPrefix(parent);
    // A UNC path ("\\server\share") is not a path from the root of a drive.
    if ((folder.starts_with(u"\\\\") || folder.starts_with(u"//")) !=
        (parent.starts_with(u"\\\\") || parent.starts_with(u"//")))
        return false;
    std::size_t inFolder = 0, inParent = 0;
    bool any = false;
    for (;;) {
        const std::u16string_view name = NextName(parent, inParent);
        if (name.empty())
            return any;
        if (!SameName(name, NextName(folder, inFolder)))
            return false;
        any = true;
    }
}

}  // namespace archive
