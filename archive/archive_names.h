// Where an edition's archive lies and what it is called, where the pieces a
// power cut left at its end are kept, and which names no report may take:
// every rule on the archive's names, in one place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace archive {

// The program file's folder and base name. The folder keeps the system's
// own bytes (a name that is not text included); the base name is text, its
// bytes that are not shown as U+FFFD.
struct ProgramPlace {
    std::filesystem::path folder;  // without a trailing separator; empty at a disk's root
    std::u16string baseName;       // the file name up to its first dot, or all of it without a dot
    // Whether the path named the folder at all: not when it is empty (the
    // system could not tell it) or a bare file name.
    bool known = false;
};
[[nodiscard]] ProgramPlace SplitProgramPath(const std::filesystem::path& programPath);

// A file named `name` in `folder`, joined with the platform's separator.
[[nodiscard]] std::filesystem::path FileBeside(const std::filesystem::path& folder, std::u16string_view name);
// A file named `name` beside the program; empty when its folder is not
// known, so that nothing is ever made anywhere else.
[[nodiscard]] std::filesystem::path FileBeside(const ProgramPlace& place, std::u16string_view name);

// "Archivio" + base name + ".csv" beside the program; empty when its folder
// is not known.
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

}  // namespace archive
