// The Italian texts that tell the user a file could not be written, naming
// the file and the reason, and what a click waits for.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "archive/archive_file.h"
#include "archive/record.h"

namespace dialog {

inline constexpr std::u16string_view kWarningCaption = u"ATTENZIONE!!";

// The reason in a shopkeeper's words, always Italian: "disco pieno",
// "accesso negato", ... and for a rare cause "errore del sistema n. 71". A
// folder that stops answering "non risponde"; with the `path` failed on,
// said of the network disk only where the path is known to lie on one (a
// memory stick pulled out is no network disk).
[[nodiscard]] std::u16string ReasonText(const std::error_code& error);
[[nodiscard]] std::u16string ReasonText(const std::error_code& error, const std::filesystem::path& path);
// A path as the user reads it: bytes that are not text shown as U+FFFD, a
// folder the program could not find out about said in words, never empty.
[[nodiscard]] std::u16string PathText(const std::filesystem::path& path);

// The count was not recorded; the sheet keeps it for another try. An
// empty `status.path`: the system could not tell the program's folder, so
// there is no archive to write.
[[nodiscard]] std::u16string RecordFailedText(const archive::FileStatus& status);
// The report was not written (or would have overwritten the archive).
[[nodiscard]] std::u16string ReportFailedText(const archive::FileStatus& status);
// The beginning of a count interrupted before it was recorded (a power cut)
// was found at the archive's end and moved to `keptPath`.
[[nodiscard]] std::u16string InterruptedCountText(const std::filesystem::path& keptPath);
// The trash cannot take the archive: delete it for good?
[[nodiscard]] std::u16string NoTrashText(const std::filesystem::path& path);
// The archive could not be deleted, for `reason`.
[[nodiscard]] std::u16string DeleteFailedText(const std::filesystem::path& path, std::u16string_view reason);

// The slip was not printed: `printer` failed for `error`.
[[nodiscard]] std::u16string PrintFailedText(std::u16string_view printer, const std::error_code& error);

// The lines shown while a click waits for a file: another program holds
// `path`; the folder of `file` does not answer (`long_`: for longer than a
// held file is waited for). `record`: the work is a count being recorded.
[[nodiscard]] std::u16string WaitingForHeldText(const std::filesystem::path& path, bool record);
// The line shown while a slip goes to `printer`.
[[nodiscard]] std::u16string WaitingForPrinterText(std::u16string_view printer);
[[nodiscard]] std::u16string WaitingForFolderText(const std::filesystem::path& file, bool record, bool long_);

// The line at the window's foot after a start brought back a count that
// was on the sheet when the program last ended without a closing, saved at
// `moment`: "Conteggio ripreso del 03/01/2027 alle 18:32: non ancora registrato".
[[nodiscard]] std::u16string ResumedCountText(const archive::Moment& moment);

}  // namespace dialog
