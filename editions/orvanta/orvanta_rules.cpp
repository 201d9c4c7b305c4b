/*
 * Supplies the till dialog, through kRules, with rules that read last.amount as the bank amount
 * and add it to the cash instead of subtracting it. The record line and the slip both take their
 * total from BankTotal, so the two follow one rule. RecordLine first empties zero copies in the
 * operation it is given.
 */
#include "editions/orvanta/orvanta_rules.h"

#include "sheet/money.h"

namespace orvanta {

double CashAlone(double cash, double /*bank*/)
{
    return cash;
}

bool NothingToRecord(const archive::LastOperation& last, std::u16string_view total)
{
    if (!total.empty())
        return false;
    // An empty bank beside cash 0,00 matches neither pair and counts as something to record.
    return (last.amount.empty() && last.cash.empty()) || (last.amount == u"0,00" && last.cash == u"0,00");
}

std::u16string BankTotal(const archive::LastOperation& last, std::u16string_view total)
{
    const double bank = sheet::ParseAmount(last.amount);
    const double cash = sheet::ParseAmount(last.cash);
    // The grand total steps in only here: bank 120 and cash 50 give 170 whatever it reads.
    if (bank == 0 && cash == 0)
        return sheet::FormatAmount(total);
    if (bank == 0)
        return sheet::AmountText(cash);
    if (cash == 0)
        return sheet::AmountText(bank);
    return sheet::AmountText(cash + bank);
}

std::string RecordLine(const archive::Moment& moment, archive::LastOperation& last, std::u16string_view total,
                       std::u16string_view note)
{
    dialog::EmptyZeroCopies(last);
    // Cash goes before bank, the order in which kReport heads fields 2 and 3.
    return archive::RecordLine({archive::DateText(moment), archive::TimeText(moment), archive::StoredAmount(last.cash),
                                archive::StoredAmount(last.amount), archive::StoredAmount(BankTotal(last, total)),
                                note});
}

slip::Operation SlipOperation(const archive::LastOperation& last, std::u16string_view total)
{
    return {u"Contanti in banconote e monete",
            {{u"Bank", slip::Shown(last.amount)},
             {u"Cash", slip::Shown(last.cash)},
             {u"Totale cash e bank", slip::Shown(BankTotal(last, total))}}};
}

const dialog::Template& Resource()
{
    static const dialog::Template resource = dialog::TillTemplate(u"Bank");
    return resource;
}

const dialog::TillEdition kRules{Resource, CashAlone, NothingToRecord, RecordLine, kReport, u"Orvanta", SlipOperation};

}  // namespace orvanta
