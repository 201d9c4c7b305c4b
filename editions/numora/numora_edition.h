// The full edition on the Qt window: amount, cash, change and note;
// eight-field records.
#pragma once

#include "app/till_edition.h"

extern const TillEdition kNumoraEdition;
