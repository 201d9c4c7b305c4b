// What a click of "REGISTRA" records: the date and time texts, the Latin-1
// form of a record line, and the full edition's record decision and derived
// CASH and TOTALE fields.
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

// One archive line: every field followed by ";", then CR LF. A ";" or a line
// break inside a field would split the record, so they become "." and a blank.
[[nodiscard]] std::string RecordLine(std::initializer_list<std::u16string_view> fields);

// An amount as the archive stores it: empty for "0,00", else the display form.
[[nodiscard]] std::u16string StoredAmount(std::u16string_view amount);

// The amount, cash and change that the last "Resto" left for recording.
struct LastOperation {
    std::u16string amount, cash, change;
};

// The full edition's record decision: true when a click has nothing to
// record and only writes the report.
[[nodiscard]] bool NothingToRecord(const LastOperation& last, std::u16string_view total);

// The full edition's record line. First empties every copy in `last` that
// reads "0,00" (they stay emptied for later clicks), then derives CASH and
// TOTALE from amount, cash and the grand total.
[[nodiscard]] std::string FullRecordLine(const Moment& m, LastOperation& last,
                                         std::u16string_view total, std::u16string_view note);

// The derived CASH and TOTALE fields alone, from copies already emptied.
struct CashAndTotal {
    std::u16string cash, total;
};
[[nodiscard]] CashAndTotal DeriveCashAndTotal(const LastOperation& last, std::u16string_view total);

// Empties each copy that reads "0,00", as recording does.
void EmptyZeroCopies(LastOperation& last);

}  // namespace archive
