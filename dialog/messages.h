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
// "accesso negato", ... and for a rare cause "errore del sistema n. 71".
[[nodiscard]] std::u16string ReasonText(const std::error_code& error);
[[nodiscard]] std::u16string PathText(const std::filesystem::path& path);

// The count was not recorded; the sheet keeps it for another try.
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

// The lines shown while a click waits for a file: another program holds
// `path`; the folder of `file` does not answer (`long_`: for longer than a
// held file is waited for). `record`: the work is a count being recorded.
[[nodiscard]] std::u16string WaitingForHeldText(const std::filesystem::path& path, bool record);
[[nodiscard]] std::u16string WaitingForFolderText(const std::filesystem::path& file, bool record, bool long_);

// The line at the window's foot after a start brought back a count that
// was on the sheet when the program last ended without a closing, saved at
// `moment`: "Conteggio ripreso del 03/01/2027 alle 18:32: non ancora registrato".
[[nodiscard]] std::u16string ResumedCountText(const archive::Moment& moment);

}  // namespace dialog
