// The texts of an archive record: the date and time, an amount as stored,
// and the Latin-1 form of a record line. What each edition records is its
// own rule (editions/).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace archive {

// A local calendar moment, to the minute.
struct Moment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

[[nodiscard]] std::u16string DateText(const Moment& m);  // "21/03/2021"
[[nodiscard]] std::u16string TimeText(const Moment& m);  // "09:05"
// The report name the save dialog proposes: "Numora_2021_03_21".
[[nodiscard]] std::u16string ReportBaseName(std::u16string_view baseName, const Moment& m);

// Appends a text as ISO 8859-1: U+0000..U+00FF as one byte, any other
// character (a surrogate pair counts as one) as "?".
void AppendLatin1(std::string& out, std::u16string_view text);
[[nodiscard]] std::string Latin1(std::u16string_view text);

// Appends a text as the archive and the reports hold it: one byte a
// character, as an Italian Windows writes its files (code page 1252). Latin-1's
// letters are their own byte; the 27 characters Windows-1252 adds in
// 0x80..0x9F (the euro sign, typographic quotes and dashes, the ellipsis, ...)
// are its bytes there, which every browser shows for a page declared
// ISO-8859-1. Anything else, the C1 controls U+0080..U+009F included, is "?".
void AppendArchiveText(std::string& out, std::u16string_view text);
[[nodiscard]] std::string ArchiveText(std::u16string_view text);

// One archive line: every field followed by ";", then CR LF, each field
// through ArchiveText. A ";" or a line break inside a field would split the
// record, so they become "." and a blank.
[[nodiscard]] std::string RecordLine(std::initializer_list<std::u16string_view> fields);

// An amount as the archive stores it: empty for "0,00", else the display form.
[[nodiscard]] std::u16string StoredAmount(std::u16string_view amount);

// The amount, cash and change that the last "Resto" left for recording.
struct LastOperation {
    std::u16string amount, cash, change;
};

}  // namespace archive
