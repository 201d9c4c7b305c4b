// The archive file beside the program: how a line is appended and how the
// archive is deleted, and what the window is told when either fails.
//
// The file is single-byte text (ISO 8859-1), one record per line, lines
// ended by CR LF, every field followed by ";". Records are only appended.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "archive/archive_names.h"
#include "archive/file_wait.h"

namespace archive {

// What went wrong with a file, for the window to tell the user.
struct [[nodiscard]] FileStatus {
    // IsArchive: a report would have replaced an archive. KeptTails: a
    // record's beginning at the end of the archive `path` could not be kept
    // aside in its kept tails (KeptTailsPath), so nothing was recorded.
    enum class Failure { None, Open, Read, Write, Sync, IsArchive, KeptTails };
    Failure failure = Failure::None;
    std::error_code error;
    std::filesystem::path path;
    // A failed append could not be cut back: the archive's end may hold part
    // of the record, which the next append deals with as a power cut's.
    bool torn = false;
    // Where the beginning of an interrupted record, found at the archive's
    // end, was moved to; empty when none was.
    std::filesystem::path keptAside{};

    [[nodiscard]] bool ok() const { return failure == Failure::None; }
    static FileStatus Ok() { return {}; }
};

// Appends one complete line (ending in CR LF, its fields closed by ";") to
// the file, creating it when missing, while holding it against every other
// instance: waits for it as `patience` says, then fails as busy.
//
// What a power cut or a failed append left after the last line end is not a
// record and is dealt with first (leftover.h): a record's beginning is kept
// in the kept tails, without its zero bytes, and when that fails nothing is
// recorded and the archive stays as it was. Where this instance owns the
// archive's end (os::File::ownsEnd), zeros and a beginning are cut off and a
// whole record is ended on a line of its own. Elsewhere nothing is ever cut:
// a leftover may be another computer's fresh record seen too early, so it
// is only ended on a line of its own.
//
// The data (and a new file's name) is on disk when this returns ok; when
// not, the file holds no part of `line`, unless it could not be cut back
// (`torn`).
FileStatus AppendLine(const std::filesystem::path& path, std::string_view line, const Patience& patience = {});

// Holds the archive against every other instance, waiting as `patience`
// says, and runs `remove` (which deletes it or moves it to the trash by
// name) while it is held: no instance appends to a file on its way out. A
// missing archive is left alone.
FileStatus RemoveArchive(const std::filesystem::path& path, const Patience& patience,
                         const std::function<std::error_code()>& remove);

}  // namespace archive
