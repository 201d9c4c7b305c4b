// The floors' UTF-16 text as Qt's strings, for the frame and the desktop.
#pragma once

#include <QString>
#include <string_view>

inline QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
