// The bank edition on the Qt window: the amount field holds a bank amount,
// "Resto" breaks down the cash itself, and a record holds cash, bank and
// their total in six fields.
#pragma once

#include "app/till_edition.h"
#include "editions/orvanta/orvanta_rules.h"

namespace orvanta {

extern const TillEdition kEdition;

}  // namespace orvanta
