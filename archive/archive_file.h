// The archive file beside the program: where it lies, how a line is
// appended, and how it is read back line by line into fields.
//
// The file is single-byte text (ISO 8859-1), one record per line, lines
// ended by CR LF, every field followed by ";". Records are only appended.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "archive/os.h"

namespace archive {

// What went wrong with a file, for the window to tell the user.
struct [[nodiscard]] FileStatus {
    // IsArchive: a report would have replaced an archive.
    enum class Failure { None, Open, Read, Write, Sync, IsArchive };
    Failure failure = Failure::None;
    std::error_code error;
    std::filesystem::path path;
    // A failed append could not be cut back: the file's last line may hold
    // part of the record.
    bool torn = false;

    [[nodiscard]] bool ok() const { return failure == Failure::None; }
    static FileStatus Ok() { return {}; }
};

// The program file's folder and base name.
struct ProgramPlace {
    std::u16string folder;    // without a trailing separator; empty when the path has none
    std::u16string baseName;  // the file name up to its first dot, or all of it without a dot
};
[[nodiscard]] ProgramPlace SplitProgramPath(std::u16string_view programPath);

// A file named `name` in `folder`, joined with the platform's separator.
[[nodiscard]] std::filesystem::path FileBeside(std::u16string_view folder, std::u16string_view name);

// "Archivio" + base name + ".csv" beside the program.
[[nodiscard]] std::filesystem::path ArchivePath(const ProgramPlace& place);

// The basic edition's archive, whatever its program is called.
inline constexpr std::u16string_view kBasicArchiveName = u"DirididuDuzer.csv";

// Where the beginnings of records that a power cut left at an archive's end
// are kept, beside it: "ArchivioNumora.csv" keeps them in
// "ArchivioNumora-interrotte.csv", one per line, byte for byte.
[[nodiscard]] std::filesystem::path KeptTailsPath(const std::filesystem::path& archivePath);

// Whether a file name is one an edition gives its archive or its kept
// tails: "Archivio", a name and ".csv", or the basic edition's, letters in
// any case. The three programs share one folder, and so their archives do.
[[nodiscard]] bool NamedLikeArchive(std::u16string_view fileName);

// How long an instance waits for an archive that another instance (a second
// window, another till through a shared folder) or another program holds:
// long enough for any append or report of another till, short enough that
// a cashier waits it out.
inline constexpr std::chrono::milliseconds kArchiveWait{5000};

// Appends one complete line (ending in CR LF, its fields closed by ";") to
// the file, creating it when missing, while holding it against every other
// instance: waits for it as `patience` says, then fails as busy.
//
// What a power cut or a failed append left after the last line end is not a
// record and is dealt with first: zero bytes at its end are dropped; a
// piece with fewer ";" than `line` (a record's beginning) is moved to the
// kept tails; a piece with all of them is ended on a line of its own.
//
// The data (and a new file's name) is on disk when this returns ok; when
// not, the file holds no part of `line`, unless it could not be held
// against the others (`torn`).
FileStatus AppendLine(const std::filesystem::path& path, std::string_view line, const os::Patience& patience = {});

// Holds the archive against every other instance, waiting as `patience`
// says, and runs `remove` (which deletes it or moves it to the trash by
// name) while it is held: no instance appends to a file on its way out. A
// missing archive is left alone.
FileStatus RemoveArchive(const std::filesystem::path& path, const os::Patience& patience,
                         const std::function<std::error_code()>& remove);

// The fields of one archive line: up to eight texts, as Latin-1 bytes.
// Views into the reader's buffer, valid during the callback only.
using LineFields = std::array<std::string_view, 8>;

// Splits a line without its line end: ";" closes a field, the rest after the
// eighth ";" is dropped, missing fields stay empty.
[[nodiscard]] LineFields SplitLine(std::string_view line);

// Hands every complete line of the archive to `onLine`, in file order,
// holding it against writers meanwhile (waiting for it as `patience` says).
// Lines may be of any length; a last line without a line end is not a line
// yet, and a line of zero bytes alone (a power cut's) is none. A missing
// archive is created empty, its name made durable, and has no lines.
FileStatus ReadArchive(const std::filesystem::path& path, const std::function<void(const LineFields&)>& onLine,
                       const os::Patience& patience = {});

}  // namespace archive
