// What the full and the bank edition do differently on the same till
// window. Each program links exactly one edition's instance of this.
#pragma once

#include <string>
#include <string_view>

#include "archive/record.h"
#include "archive/report.h"

struct TillEdition {
    // The label of the amount field.
    const char16_t* amountLabel;
    // The value "Resto" shows and breaks down into notes and coins.
    double (*restoValue)(double cash, double amount);
    // True when a click of "REGISTRA" has nothing to record, only a report.
    bool (*nothingToRecord)(const archive::LastOperation& last, std::u16string_view total);
    // The archive line a click records; empties "0,00" copies in `last`.
    std::string (*recordLine)(const archive::Moment& moment, archive::LastOperation& last,
                              std::u16string_view total, std::u16string_view note);
    // The report's columns and headings.
    const archive::ReportColumns& report;
};
