// The report of the whole archive: one row per archive line and a totals
// row, written as an HTML table or as a ";"-separated export, streamed from
// the archive to the output file line by line.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/archive_file.h"

namespace archive {

// Which line fields an edition's report shows and how it heads them. Cells
// 2 to 4 are amounts: shown in the display form and totalled.
struct ReportColumns {
    using Words = std::array<const char*, 6>;
    std::array<int, 6> field;  // line field (0-based) shown in each cell
    Words htmlHeads;
    Words htmlTotalHeads;
    Words csvHeads;
    Words csvTotalHeads;
};

enum class ReportKind { Html, Csv };

// HTML when the chosen path's text after its last "." is "html" in any case;
// the export otherwise, a name without an extension included.
[[nodiscard]] ReportKind KindOfReport(std::u16string_view chosenPath);

// A report name confirmed in the save dialog with the type of `pattern`
// chosen: as it is when its file name has an extension, otherwise with the
// pattern's ("*.html" gives "rapporto.html"; "*.*" adds none). Only the file
// name counts, after the last "\" or "/": "C:\Cassa.2026\rapporto" has none,
// and a name ending in "." has none either (Windows drops that dot).
[[nodiscard]] std::u16string WithTypeExtension(std::u16string_view name, std::u16string_view pattern);

// What the totals row says besides the sums: the report moment and the note
// typed in the sheet.
struct ReportStamp {
    std::u16string date, time, note;
};

// Writes the report of the archive at `archivePath` into `outPath`, creating
// or emptying it; the archive is held against writers while it is read,
// waiting for it as `patience` says. Refuses an output that is the archive
// itself under any name, or an existing file named like any edition's
// archive. On failure the output is removed.
FileStatus WriteReport(const std::filesystem::path& archivePath, const std::filesystem::path& outPath, ReportKind kind,
                       const ReportColumns& columns, const ReportStamp& stamp, const Patience& patience = {});

}  // namespace archive
