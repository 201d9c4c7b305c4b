#include "editions/numora/numora_edition.h"

namespace {

double Change(double cash, double amount)
{
    return cash - amount;
}

}  // namespace

const TillEdition kNumoraEdition{
    u"Importo", Change, archive::NothingToRecord, archive::FullRecordLine, archive::kFullReport,
};
