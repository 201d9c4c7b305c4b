/*
 * Carries a slip from the print dialog to paper or a file. The QPrinter set up in the dialog moves
 * into a QtPrinter, which owns it from then on; printing opens a painter on it and hands
 * slip::Print a surface that measures and draws through both. Sizes and positions cross that
 * surface in points and are scaled to the printer's units inside it. Failures come back as error
 * codes.
 */
#include "app/print_slip.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

QString Q(std::u16string_view text)
{
    // A view need not end in a zero, so its length is passed along.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// The page, open for drawing, in the printer's own units; the slip's
// points are turned into them here.
class PainterSurface final : public slip::Surface {
public:
    // There are 72 points to an inch: at 600 dpi a point is 8.33 units, and a baseline at 36
    // points lies 300 units down.
    PainterSurface(QPrinter& printer, QPainter& painter)
        : m_printer(printer), m_painter(painter), m_perPoint(printer.resolution() / 72.0)
    {
    }

    slip::Paper PrintableArea() override
    {
        const QRectF area = m_printer.pageLayout().paintRect(QPageLayout::Point);
        return {area.width(), area.height()};
    }

    double Width(std::u16string_view text, const slip::Font& font) override
    {
        // Measured for the printer, not the screen, so that widths agree with what is drawn, then
        // turned back into points: 1000 units at 600 dpi are 120.
        return QFontMetricsF(Font(font), &m_printer).horizontalAdvance(Q(text)) / m_perPoint;
    }

    std::error_code Draw(const slip::Page& page, bool first) override
    {
        // Beginning the painter has already opened the first page; newPage() here would leave it
        // blank.
        if (!first && !m_printer.newPage())
            return slip::MakeError(slip::PrinterError::Refused);
        // The rules of the page before leave a pen of their own thickness behind.
        m_painter.setPen(Qt::black);
        for (const slip::Text& t : page.texts) {
            m_painter.setFont(Font(t.font));
            m_painter.drawText(QPointF(t.x * m_perPoint, t.baseline * m_perPoint), Q(t.text));
        }
        for (const slip::Rule& r : page.rules) {
            // Qt draws a pen of width 0 one pixel wide, so a rule of no thickness still shows.
            m_painter.setPen(QPen(Qt::black, r.thickness * m_perPoint));
            m_painter.drawLine(QPointF(r.x1 * m_perPoint, r.y * m_perPoint),
                               QPointF(r.x2 * m_perPoint, r.y * m_perPoint));
        }
        // The drawing calls return nothing, so a failure is looked for in the printer's state
        // after each page.
        return m_printer.printerState() == QPrinter::Error ? slip::MakeError(slip::PrinterError::Refused)
                                                           : std::error_code();
    }

private:
    // The desktop's own font, in the slip's sizes, measured and drawn at
    // the printer's resolution.
    QFont Font(const slip::Font& font) const
    {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPointSizeF(font.size);
        f.setBold(font.bold);
        return f;
    }

    // Both are borrowed: the surface must not outlive the printer or the painter.
    QPrinter& m_printer;
    QPainter& m_painter;
    double m_perPoint;
};

class QtPrinter final : public slip::Printer {
public:
    explicit QtPrinter(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)) {}

    std::u16string Name() const override
    {
        // A PDF goes by its file's name, anything else by the printer's.
        const QString name = m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty()
                                 ? m_printer->outputFileName()
                                 : m_printer->printerName();
        return name.toStdU16String();
    }

    std::error_code Print(const slip::Content& content) override
    {
        // Painting on a printer is allowed off the window's thread; the
        // printer is this work's alone while it runs.
        QPainter painter;
        if (!painter.begin(m_printer.get()))
            return slip::MakeError(slip::PrinterError::Refused);
        PainterSurface surface(*m_printer, painter);
        const std::error_code drawn = slip::Print(content, surface);
        if (drawn) {
            // Aborted before the painter ends, since ending it would complete the document with
            // only part of the slip.
            m_printer->abort();
            painter.end();
            return drawn;
        }
        // The document goes to the printer (or its file) as the painter ends.
        if (!painter.end() || m_printer->printerState() == QPrinter::Error)
            return slip::MakeError(slip::PrinterError::Refused);
        return {};
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace

std::unique_ptr<slip::Printer> AskQtPrinter(QWidget* owner, const QString& documentName)
{
    // The resolution is read only when printing starts, so a change made in the dialog still
    // counts.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    QPrintDialog dialog(printer.get(), owner);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // One slip: no page ranges, no selection to print.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The dialog still points at the printer here; the move changes its owner, not its address.
    return QtSlipPrinter(std::move(printer));
}

std::unique_ptr<slip::Printer> QtSlipPrinter(std::unique_ptr<QPrinter> printer)
{
    // `printer` must not be null: Name and Print use it unchecked.
    return std::make_unique<QtPrinter>(std::move(printer));
}
