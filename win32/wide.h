// UTF-16 texts as the toolkit-free floors hold them and as Windows' wide
// calls take them: the same code units, another character type.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

inline std::wstring Wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::u16string U16(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

}  // namespace win32
