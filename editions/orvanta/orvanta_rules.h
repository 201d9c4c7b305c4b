// The bank edition's rules: the amount field holds a bank amount, "Resto"
// breaks down the cash itself, and a record holds cash, bank and their
// total in six fields. Nothing here needs a window.
#pragma once

#include <string>
#include <string_view>

#include "archive/record.h"
#include "archive/report.h"
#include "dialog/till_edition.h"

namespace orvanta {

// "Resto" shows how the cash itself is made up; the bank is not subtracted.
[[nodiscard]] double CashAlone(double cash, double bank);

// Nothing to record: no bank, cash or total, or bank and cash both "0,00"
// from an empty "Resto" with no total. The change is not looked at.
[[nodiscard]] bool NothingToRecord(const archive::LastOperation& last, std::u16string_view total);

// The bank TOTALE field: the grand total when there is neither bank nor
// cash, else cash plus bank.
[[nodiscard]] std::u16string BankTotal(const archive::LastOperation& last, std::u16string_view total);

// date;time;cash;bank;TOTALE;note; after emptying "0,00" copies in `last`.
[[nodiscard]] std::string RecordLine(const archive::Moment& moment, archive::LastOperation& last,
                                     std::u16string_view total, std::u16string_view note);

// The report over six-field records: DERAV (cash), BANCA and TOTALE.
inline constexpr archive::ReportColumns kReport{
    {0, 1, 2, 3, 4, 5},
    {"DATA", "ORA", "DERAV", "BANCA", "TOTALE", "NOTA"},
    {"DATA", "ORA", "TOTALE DERAV", "TOTALE BANCA", "TOTALE", "NOTA"},
    {"DATA", "ORA", "CASH", "IMPORTO", "TOTALE", "NOTA"},
    {"DATA", "ORA", "DERAV", "BANCA", "TOTALE", "NOTA"},
};

// What a printed slip says of "Resto": the rows are the cash's notes and
// coins; bank, cash and the total of both follow.
[[nodiscard]] slip::Operation SlipOperation(const archive::LastOperation& last, std::u16string_view total);

// Dialog resource 102: the amount field is "Bank".
[[nodiscard]] const dialog::Template& Resource();

// All of the above, for the till dialog.
extern const dialog::TillEdition kRules;

}  // namespace orvanta
