/*
 * Windows is asked about a path through one loop that grows its buffer, and the answer is measured
 * against MAX_PATH; a failed call gives empty text, which becomes "no recycle bin" or the path
 * unchanged.
 */
#include "win32/shell_paths.h"

#include <windows.h>

#include <filesystem>

#include "archive/os/os.h"

namespace win32 {
namespace {

std::wstring Wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

// What a call that fills a buffer gives, however long: `fill` returns the
// length written, or the length needed when the buffer is too short, or 0.
template <class Fill>
std::wstring Grown(Fill fill)
{
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = fill(text.data(), static_cast<DWORD>(text.size()));
        if (n == 0)
            return {};
        // A length that fits leaves out the ending null, a needed size counts it: for 300
        // characters the first call gives 301, the second 300.
        if (n < text.size()) {
            text.resize(n);
            return text;
        }
        text.resize(n);
    }
}

}  // namespace

bool OnDiskWithRecycleBin(std::u16string_view path)
{
    const std::wstring wide = Wide(path);
    const std::wstring full =
        Grown([&](wchar_t* to, DWORD size) { return GetFullPathNameW(wide.c_str(), size, to, nullptr); });
    // MAX_PATH counts the ending null, so 259 characters still pass; testing the size first keeps
    // empty text from being indexed.
    if (full.size() < 3 || full.size() >= MAX_PATH || full[0] == L'\\' || full[1] != L':')
        return false;
    const wchar_t root[] = {full[0], L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_FIXED;
}

std::wstring ShellPath(std::u16string_view path)
{
    std::wstring wide = Wide(path);
    if (wide.size() < MAX_PATH)
        return wide;
    const std::wstring longForm = archive::os::LongForm(std::filesystem::path(wide));
    std::wstring shortForm =
        Grown([&](wchar_t* to, DWORD size) { return GetShortPathNameW(longForm.c_str(), to, size); });
    // Tested before the shorter prefix, which it also begins with: "\\?\UNC\server\share" becomes
    // "\\server\share".
    if (shortForm.substr(0, 8) == L"\\\\?\\UNC\\")
        shortForm = L"\\\\" + shortForm.substr(8);
    else if (shortForm.substr(0, 4) == L"\\\\?\\")
        shortForm = shortForm.substr(4);
    return !shortForm.empty() && shortForm.size() < MAX_PATH ? shortForm : wide;
}

}  // namespace win32
