// Printing a slip on Qt: the system's print dialog (QPrintDialog) chooses
// the printer, and QPainter draws the laid-out pages on a QPrinter.
#pragma once

#include <QString>
#include <memory>

#include "slip/print.h"

class QPrinter;
class QWidget;

// Asks for a printer in the print dialog owned by `owner`, the job named
// `documentName`; null when the dialog is cancelled.
[[nodiscard]] std::unique_ptr<slip::Printer> AskQtPrinter(QWidget* owner, const QString& documentName);

// A printer already set up (a PDF file, a queue by name) as a slip printer.
[[nodiscard]] std::unique_ptr<slip::Printer> QtSlipPrinter(std::unique_ptr<QPrinter> printer);
