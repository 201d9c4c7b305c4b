/*
 * Bundles the bank rules with the amount label "Bank".
 */
#include "editions/orvanta/orvanta_edition.h"

namespace orvanta {

const TillEdition kEdition{u"Bank", CashAlone, NothingToRecord, RecordLine, kReport};

}  // namespace orvanta
