// Printing a slip: what a frame's printer offers (its pages to draw on, the
// width of a text in its font) and the one way a slip goes onto them.
#pragma once

#include <string>
#include <system_error>

#include "slip/slip.h"

namespace slip {

// A printer's document, open for drawing, as a frame makes it.
class Surface {
public:
    virtual ~Surface() = default;
    // The printable area of its paper.
    [[nodiscard]] virtual Paper PrintableArea() = 0;
    // The width of `text` in the printer's font.
    [[nodiscard]] virtual double Width(std::u16string_view text, const Font& font) = 0;
    // Draws a laid-out page, on a fresh sheet of paper unless `first`. What
    // failed.
    [[nodiscard]] virtual std::error_code Draw(const Page& page, bool first) = 0;
};

// Lays the slip out on the surface's paper and draws every page.
[[nodiscard]] std::error_code Print(const Content& content, Surface& surface);

// A printer the user chose in the system's print dialog, with the settings
// chosen there.
class Printer {
public:
    virtual ~Printer() = default;
    // Its name, as the print dialog showed it.
    [[nodiscard]] virtual std::u16string Name() const = 0;
    // Prints the slip as one document. Runs beside the window's thread and
    // touches no window. What failed.
    [[nodiscard]] virtual std::error_code Print(const Content& content) = 0;
};

// The printer took no document, or gave up on one, and the system says no
// more: the error of `Refused`.
enum class PrinterError { Refused = 1 };
[[nodiscard]] const std::error_category& PrinterCategory();
[[nodiscard]] inline std::error_code MakeError(PrinterError e)
{
    return {static_cast<int>(e), PrinterCategory()};
}

}  // namespace slip
