// The Italian texts that tell the user a file could not be written, naming
// the file and the reason.
#pragma once

#include <QString>
#include <filesystem>
#include <system_error>

#include "archive/archive_file.h"

inline const QString kWarningCaption = QStringLiteral("ATTENZIONE!!");

// The reason in a shopkeeper's words, always Italian: "disco pieno",
// "accesso negato", ... and for a rare cause "errore del sistema n. 71".
[[nodiscard]] QString ReasonText(const std::error_code& error);
[[nodiscard]] QString PathText(const std::filesystem::path& path);

// The count was not recorded; the sheet keeps it for another try.
[[nodiscard]] QString RecordFailedText(const archive::FileStatus& status);
// The report was not written (or would have overwritten the archive).
[[nodiscard]] QString ReportFailedText(const archive::FileStatus& status);
// The archive could not be deleted, for `reason`.
[[nodiscard]] QString DeleteFailedText(const std::filesystem::path& path, const QString& reason);
