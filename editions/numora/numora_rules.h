// The full edition's rules: what "Resto" breaks down, the record decision,
// the eight-field record with its derived CASH and TOTALE fields, and the
// report's columns. Nothing here needs a window.
#pragma once

#include <string>
#include <string_view>

#include "archive/record.h"
#include "archive/report.h"
#include "dialog/till_edition.h"

namespace numora {

// The change: cash handed over less the amount.
[[nodiscard]] double Change(double cash, double amount);

// The record decision: true when a click has nothing to record and only
// writes the report (no copies and no total, or all three copies "0,00"
// exactly and no total).
[[nodiscard]] bool NothingToRecord(const archive::LastOperation& last, std::u16string_view total);

// The derived CASH and TOTALE fields, from copies already emptied.
struct CashAndTotal {
    std::u16string cash, total;
};
[[nodiscard]] CashAndTotal DeriveCashAndTotal(const archive::LastOperation& last, std::u16string_view total);

// The record line. First empties every copy in `last` that reads "0,00"
// (they stay emptied for later clicks), then derives CASH and TOTALE from
// amount, cash and the grand total.
[[nodiscard]] std::string RecordLine(const archive::Moment& m, archive::LastOperation& last, std::u16string_view total,
                                     std::u16string_view note);

// The report: amount, CASH and TOTALE of eight-field records.
inline constexpr archive::ReportColumns kReport{
    {0, 1, 2, 5, 6, 7},
    {"DATA", "ORA", "IMPORTO", "CASH", "TOTALE", "NOTA"},
    {"DATA", "ORA", "IMPORTO TOTALE", "CASH TOTALE", "TOTALE DERAV", "NOTA"},
    {"DATA", "ORA", "IMPORTO", "CASH", "TOTALE", "NOTA"},
    {"DATA", "ORA", "IMPORTO", "TOTALE CASH", "TOTALE DERAV", "NOTA"},
};

// What a printed slip says of "Resto": the rows are the change's notes and
// coins, taken from the amount and the cash.
[[nodiscard]] slip::Operation SlipOperation(const archive::LastOperation& last, std::u16string_view total);

// Dialog resource 102: the amount field is "Importo".
[[nodiscard]] const dialog::Template& Resource();

// All of the above, for the till dialog.
extern const dialog::TillEdition kRules;

}  // namespace numora
