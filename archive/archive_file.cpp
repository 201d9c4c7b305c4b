#include "archive/archive_file.h"

#include <algorithm>

#include "sheet/money.h"

namespace archive {

ProgramPlace SplitProgramPath(std::u16string_view programPath)
{
    std::size_t cut = programPath.size();
    while (cut > 0 && !os::IsSeparator(programPath[cut - 1]))
        --cut;
    ProgramPlace place;
    if (cut > 0)
        place.folder = programPath.substr(0, cut - 1);
    const std::u16string_view fileName = programPath.substr(cut);
    // A program file here has no extension; its whole name names its archive.
    place.baseName = fileName.substr(0, fileName.find(u'.'));
    return place;
}

std::filesystem::path FileBeside(std::u16string_view folder, std::u16string_view name)
{
    std::u16string joined(folder);
    joined += os::kSeparator;
    joined += name;
    return std::filesystem::path(joined);
}

std::filesystem::path ArchivePath(const ProgramPlace& place)
{
    return FileBeside(place.folder, u"Archivio" + place.baseName + u".csv");
}

namespace {

constexpr std::u16string_view kCsv = u".csv", kKeptTails = u"-interrotte";

// The file name without ".csv" in any case; empty when it has none.
std::u16string_view WithoutCsv(std::u16string_view fileName)
{
    if (fileName.size() <= kCsv.size() || !sheet::EqualsNoCase(fileName.substr(fileName.size() - kCsv.size()), kCsv))
        return {};
    return fileName.substr(0, fileName.size() - kCsv.size());
}

}  // namespace

std::filesystem::path KeptTailsPath(const std::filesystem::path& archivePath)
{
    std::filesystem::path kept = archivePath;
    const std::u16string name = archivePath.filename().u16string();
    std::u16string_view stem = WithoutCsv(name);
    if (stem.empty())
        stem = name;
    return kept.replace_filename(std::u16string(stem) + std::u16string(kKeptTails) + std::u16string(kCsv));
}

bool NamedLikeArchive(std::u16string_view fileName)
{
    constexpr std::u16string_view kHead = u"Archivio";
    const std::u16string_view stem = WithoutCsv(fileName);
    const std::u16string_view basic = WithoutCsv(kBasicArchiveName);
    const bool basicKept =
        stem.size() == basic.size() + kKeptTails.size() && sheet::EqualsNoCase(stem.substr(basic.size()), kKeptTails);
    return (stem.size() >= kHead.size() && sheet::EqualsNoCase(stem.substr(0, kHead.size()), kHead)) ||
           sheet::EqualsNoCase(stem, basic) || (basicKept && sheet::EqualsNoCase(stem.substr(0, basic.size()), basic));
}

namespace {

constexpr os::Offset kCopyBlock = os::Offset{1} << 16;

// What follows an archive's last line feed: nothing, or what a power cut or
// a failed append left there.
struct Tail {
    os::Offset start = 0;        // just past the last line feed
    os::Offset dataEnd = 0;      // past its last byte that is not zero
    std::size_t separators = 0;  // its ";"
    char last = '\n';            // the byte before dataEnd
};

// The tail, found backwards from `size` a block at a time: one small read
// when the archive ends with its line end, as it does but after a fault.
std::error_code FindTail(const os::File& file, os::Offset size, Tail& tail)
{
    tail = Tail{0, 0, 0, '\n'};
    bool data = false;
    char block[4096];
    for (os::Offset end = size; end > 0 && tail.start == 0;) {
        const os::Offset from = end == size ? end - 1 : std::max<os::Offset>(0, end - os::Offset{sizeof block});
        std::error_code error;
        const std::size_t want = static_cast<std::size_t>(end - from);
        if (file.ReadAt(from, block, want, error) != want)
            return error ? error : std::make_error_code(std::errc::io_error);
        for (std::size_t i = want; i-- > 0;) {
            const char c = block[i];
            if (c == '\n') {
                tail.start = from + static_cast<os::Offset>(i) + 1;
                break;
            }
            if (!data && c != '\0') {
                data = true;
                tail.dataEnd = from + static_cast<os::Offset>(i) + 1;
                tail.last = c;
            }
            tail.separators += c == ';';
        }
        end = from;
    }
    if (!data)
        tail.dataEnd = tail.start;
    return {};
}

// Appends `from`'s bytes [start, end) and a line end to the kept tails, and
// syncs them there (a new file's name too) before the archive may lose them.
std::error_code KeepTail(const os::File& from, os::Offset start, os::Offset end, const std::filesystem::path& keptPath,
                         const os::Patience& patience)
{
    std::error_code error;
    const os::File kept = os::File::Open(keptPath, os::File::Mode::Append, patience, error);
    if (error)
        return error;
    os::Offset before = 0;
    char last = '\n';
    if ((error = kept.Size(before)))
        return error;
    if (before > 0 && kept.ReadAt(before - 1, &last, 1, error) != 1)
        return error ? error : std::make_error_code(std::errc::io_error);
    const auto written = [&]() -> std::error_code {
        std::error_code e;
        if (last != '\n' && (e = kept.Write("\r\n")))
            return e;
        std::string block(kCopyBlock, '\0');
        for (os::Offset at = start; at < end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<os::Offset>(end - at, kCopyBlock));
            if (from.ReadAt(at, block.data(), want, e) != want)
                return e ? e : std::make_error_code(std::errc::io_error);
            if ((e = kept.Write(std::string_view(block.data(), want))))
                return e;
            at += static_cast<os::Offset>(want);
        }
        if ((e = kept.Write("\r\n")) || (e = kept.Sync()))
            return e;
        return before == 0 ? os::SyncFolderOf(keptPath) : std::error_code();
    }();
    if (written && kept.held())
        (void)kept.CutTo(before);
    return written;
}

}  // namespace

FileStatus AppendLine(const std::filesystem::path& path, std::string_view line, const os::Patience& patience)
{
    const auto fail = [&](FileStatus::Failure failure, std::error_code error) {
        return FileStatus{failure, error, path};
    };
    // Plain descriptors and handles, not stdio: a stream that failed would
    // try its buffered bytes again when closed, after the rollback below.
    // Held alone from finding the end to the sync, so a cut-back takes off
    // this instance's bytes only, never a record another one confirmed.
    std::error_code openError;
    const os::File file = os::File::Open(path, os::File::Mode::Append, patience, openError);
    if (openError)
        return fail(FileStatus::Failure::Open, openError);

    os::Offset size = 0;
    Tail tail;
    if (std::error_code error = file.Size(size); error || (error = FindTail(file, size, tail)))
        return fail(FileStatus::Failure::Read, error);

    // Where the record goes, and what ends the tail before it.
    os::Offset at = size;
    std::string_view lineEnd;
    if (tail.start < size) {
        const auto separators = static_cast<std::size_t>(std::count(line.begin(), line.end(), ';'));
        const bool recordBeginning = tail.dataEnd > tail.start && tail.separators < separators;
        if (tail.dataEnd == tail.start ||
            (recordBeginning && !KeepTail(file, tail.start, tail.dataEnd, KeptTailsPath(path), patience))) {
            at = tail.start;
        } else {
            // A whole record without its line end, or a beginning that could
            // not be kept elsewhere: on a line of its own, so nothing typed
            // is lost and nothing is glued to it.
            at = tail.dataEnd;
            lineEnd = tail.last == '\r' ? "\n" : "\r\n";
        }
        if (at < size) {
            if (const std::error_code error = file.CutTo(at))
                return fail(FileStatus::Failure::Write, error);
        }
    }
    std::string bytes;
    bytes.reserve(lineEnd.size() + line.size());
    bytes += lineEnd;
    bytes += line;

    // A record is on disk whole or not at all: whatever part of it went in
    // before a failure is cut off again, so a later try cannot leave a
    // fragment, or the same record twice, in the archive. Unless the file
    // is not held: its end may then be another till's record by now, and
    // what is left is dealt with as a power cut's at the next append.
    const auto rollBack = [&](FileStatus::Failure failure, std::error_code error) {
        FileStatus status = fail(failure, error);
        status.torn = !file.held() || file.CutTo(at);
        return status;
    };
    if (const std::error_code error = file.Write(bytes))
        return rollBack(FileStatus::Failure::Write, error);
    if (const std::error_code error = file.Sync())
        return rollBack(FileStatus::Failure::Sync, error);
    // The first record's archive must outlive a power cut as the record
    // does, whichever instance or report made the file, and whether or not
    // an earlier try at this sync failed.
    if (at == 0) {
        if (const std::error_code error = os::SyncFolderOf(path))
            return rollBack(FileStatus::Failure::Sync, error);
    }
    // Once synced the record is kept; closing can add nothing to that.
    return FileStatus::Ok();
}

FileStatus RemoveArchive(const std::filesystem::path& path, const os::Patience& patience,
                         const std::function<std::error_code()>& remove)
{
    std::error_code error;
    const os::File held = os::File::Open(path, os::File::Mode::Remove, patience, error);
    if (error == std::errc::no_such_file_or_directory)
        return FileStatus::Ok();
    if (!error)
        error = remove();
    return error ? FileStatus{FileStatus::Failure::Write, error, path} : FileStatus::Ok();
}

}  // namespace archive
