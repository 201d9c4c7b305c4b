#include "archive/archive_file.h"

#include <algorithm>

namespace archive {
namespace {

// ASCII letters in either case; the fixed parts of archive names are ASCII.
bool SameLetters(std::u16string_view a, std::u16string_view b)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

}  // namespace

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

bool NamedLikeArchive(std::u16string_view fileName)
{
    constexpr std::u16string_view kHead = u"Archivio", kTail = u".csv";
    if (SameLetters(fileName, kBasicArchiveName))
        return true;
    return fileName.size() >= kHead.size() + kTail.size() && SameLetters(fileName.substr(0, kHead.size()), kHead) &&
           SameLetters(fileName.substr(fileName.size() - kTail.size()), kTail);
}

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

    // A record glued to a torn line would be lost in it: end that line first.
    os::Offset before = 0;
    if (const std::error_code error = file.Size(before))
        return fail(FileStatus::Failure::Read, error);
    char last = '\n';
    if (before > 0) {
        if (const std::error_code error = file.ReadByteAt(before - 1, last))
            return fail(FileStatus::Failure::Read, error);
    }
    std::string bytes;
    bytes.reserve(line.size() + 2);
    if (last != '\n')
        bytes += "\r\n";
    bytes += line;

    // A record is on disk whole or not at all: whatever part of it went in
    // before a failure is cut off again, so a later try cannot leave a
    // fragment, or the same record twice, in the archive.
    const auto rollBack = [&](FileStatus::Failure failure, std::error_code error) {
        FileStatus status = fail(failure, error);
        status.torn = static_cast<bool>(file.CutTo(before));
        return status;
    };
    if (const std::error_code error = file.Write(bytes))
        return rollBack(FileStatus::Failure::Write, error);
    if (const std::error_code error = file.Sync())
        return rollBack(FileStatus::Failure::Sync, error);
    // A new archive's name must outlive a power cut as its first record does.
    if (file.created()) {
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
