// What the full and the bank edition do differently on the same till
// dialog. Each program links exactly one edition's instance of this; the
// instances live with each edition's rules in editions/.
#pragma once

#include <string>
#include <string_view>

#include "archive/record.h"
#include "archive/report.h"
#include "dialog/dialog_template.h"
#include "slip/slip.h"

namespace dialog {

struct TillEdition {
    // Dialog resource 102 of the edition (the amount field's label differs).
    const Template& (*resource)();
    // The value "Resto" shows and breaks down into notes and coins.
    double (*restoValue)(double cash, double amount);
    // True when a click of "REGISTRA" has nothing to record, only a report.
    bool (*nothingToRecord)(const archive::LastOperation& last, std::u16string_view total);
    // The archive line a click records; empties "0,00" copies in `last`.
    std::string (*recordLine)(const archive::Moment& moment, archive::LastOperation& last, std::u16string_view total,
                              std::u16string_view note);
    // The report's columns and headings.
    const archive::ReportColumns& report;
    // The edition's name, which a printed slip carries.
    std::u16string_view name;
    // What a printed slip says of the last "Resto" (the copies it left and
    // the grand total it shows).
    slip::Operation (*slipOperation)(const archive::LastOperation& last, std::u16string_view total);
};

// Empties each copy that reads "0,00" (in any case), as recording does in
// both editions before it derives anything.
void EmptyZeroCopies(archive::LastOperation& last);

}  // namespace dialog
