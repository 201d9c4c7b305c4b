#include "dialog/till_edition.h"

namespace dialog {

void EmptyZeroCopies(archive::LastOperation& last)
{
    // "0,00" has no letters, so the comparison without regard to case is
    // plain equality.
    for (std::u16string* copy : {&last.amount, &last.cash, &last.change})
        if (*copy == u"0,00")
            copy->clear();
}

}  // namespace dialog
