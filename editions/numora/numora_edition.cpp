/*
 * Fills the edition's table, by position, with numora's label, calculations and report.
 */
#include "editions/numora/numora_edition.h"

#include "editions/numora/numora_rules.h"

const TillEdition kNumoraEdition{
    u"Importo", numora::Change, numora::NothingToRecord, numora::RecordLine, numora::kReport,
};
