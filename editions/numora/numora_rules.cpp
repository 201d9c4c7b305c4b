/*
 * Turns the copies of the last operation and the grand total into a record line, a printed slip
 * and the decision whether there is anything to record. kRules gives these functions to the till
 * dialog. RecordLine empties zero copies in the operation it is given before it derives CASH and
 * TOTALE, while the slip shows the copies as they stand.
 */
#include "editions/numora/numora_rules.h"

#include <algorithm>

#include "sheet/money.h"

namespace numora {

double Change(double cash, double amount)
{
    return cash - amount;
}

bool NothingToRecord(const archive::LastOperation& last, std::u16string_view total)
{
    if (!total.empty())
        return false;
    // One value must fill all three copies: amount 0,00 beside an empty cash matches neither test
    // and counts as something to record.
    const auto all = [&](std::u16string_view v) { return last.amount == v && last.cash == v && last.change == v; };
    return all(u"") || all(u"0,00");
}

CashAndTotal DeriveCashAndTotal(const archive::LastOperation& last, std::u16string_view total)
{
    const double a = sheet::ParseAmount(last.amount);
    const double c = sheet::ParseAmount(last.cash);
    const double t = sheet::ParseAmount(total);
    const auto both = [](std::u16string text) { return CashAndTotal{text, text}; };

    if (a == 0) {
        if (c == 0)
            return {u"", sheet::FormatAmount(total)};
        if (c > 0)
            return both(sheet::AmountText(c));
        if (c < 0)
            return {u"", sheet::AmountText(c)};
    } else {
        if (c == 0)
            return {u"", u""};
        // With amount 30, cash 50 and change 20, a total that reads the same as the change copy
        // gives 30 twice; a total of 15 gives 50 - 15 = 35 twice.
        if (c > a)
            return sheet::EqualsNoCase(total, last.change) ? both(last.amount) : both(sheet::AmountText(c - t));
        if (c < a)
            return both(sheet::AmountText(c));
    }
    // C = A.
    return {u"", std::u16string(total)};
}

std::string RecordLine(const archive::Moment& m, archive::LastOperation& last, std::u16string_view total,
                       std::u16string_view note)
{
    dialog::EmptyZeroCopies(last);
    const CashAndTotal derived = DeriveCashAndTotal(last, total);
    using archive::StoredAmount;
    return archive::RecordLine({archive::DateText(m), archive::TimeText(m), StoredAmount(last.amount),
                                StoredAmount(last.cash), StoredAmount(last.change), StoredAmount(derived.cash),
                                StoredAmount(derived.total), note});
}

slip::Operation SlipOperation(const archive::LastOperation& last, std::u16string_view /*total*/)
{
    return {u"Resto in banconote e monete",
            {{u"Importo", slip::Shown(last.amount)},
             {u"Cash", slip::Shown(last.cash)},
             {u"Resto", slip::Shown(last.change)}}};
}

const dialog::Template& Resource()
{
    static const dialog::Template resource = dialog::TillTemplate(u"Importo");
    return resource;
}

// The extern declaration in the header gives this const object external linkage.
const dialog::TillEdition kRules{Resource, Change, NothingToRecord, RecordLine, kReport, u"Numora", SlipOperation};

}  // namespace numora
