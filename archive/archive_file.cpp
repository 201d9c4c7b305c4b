#include "archive/archive_file.h"

#include <algorithm>
#include <string>

#include "archive/leftover.h"
#include "archive/repair.h"

namespace archive {
namespace {

constexpr os::Offset kCopyBlock = os::Offset{1} << 16;

// The archive's leftover (leftover.h), found backwards from `size`, and its
// last byte: one read when its last line is a record's, as it is but after
// a fault.
std::error_code FindLeftover(const os::File& file, os::Offset size, leftover::Shape& shape, char& last)
{
    last = '\n';
    leftover::BackwardScan scan;
    std::string block(4096, '\0');
    os::Offset end = size;
    for (bool more = true; more;) {
        if (end == 0) {
            scan.AtStart();
            break;
        }
        const os::Offset from = std::max<os::Offset>(0, end - static_cast<os::Offset>(block.size()));
        std::error_code error;
        const std::size_t want = static_cast<std::size_t>(end - from);
        if (file.ReadAt(from, block.data(), want, error) != want)
            return error ? error : std::make_error_code(std::errc::io_error);
        if (end == size)
            last = block[want - 1];
        more = scan.Take(from, block.data(), want);
        end = from;
        block.resize(static_cast<std::size_t>(kCopyBlock));  // a long last line: larger steps
    }
    shape = scan.shape();
    return {};
}

// Appends `from`'s bytes [start, end) without their zero bytes, and a line
// end, to the kept tails, and syncs them there (a new file's name too)
// before the archive may lose them. Waits for the kept tails within the
// same deadline as for the archive.
std::error_code KeepTail(const os::File& from, os::Offset start, os::Offset end, const std::filesystem::path& keptPath,
                         const Patience& patience)
{
    std::error_code error;
    const os::File kept = OpenFile(keptPath, os::File::Mode::Append, patience, error);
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
        // Zero bytes are never kept; nor, before the beginning's first byte,
        // the line ends of lines of zeros. Every other byte is, as it was.
        bool begun = false, afterZeros = false;
        for (os::Offset at = start; at < end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<os::Offset>(end - at, kCopyBlock));
            if (from.ReadAt(at, block.data(), want, e) != want)
                return e ? e : std::make_error_code(std::errc::io_error);
            std::size_t keep = 0;
            for (std::size_t i = 0; i < want; ++i) {
                const char c = block[i];
                if (c == '\0') {
                    afterZeros = true;
                    continue;
                }
                if (!begun && afterZeros && (c == '\r' || c == '\n'))
                    continue;
                begun = true;
                block[keep++] = c;
            }
            if ((e = kept.Write(std::string_view(block.data(), keep))))
                return e;
            at += static_cast<os::Offset>(want);
        }
        if ((e = kept.Write("\r\n")) || (e = kept.Sync()))
            return e;
        return before == 0 ? os::SyncFolderOf(keptPath) : std::error_code();
    }();
    if (written && kept.ownsEnd())
        (void)kept.CutTo(before);
    return written;
}

}  // namespace

FileStatus AppendLine(const std::filesystem::path& path, std::string_view line, const Patience& patience)
{
    const auto fail = [&](FileStatus::Failure failure, std::error_code error) {
        return FileStatus{failure, error, path};
    };
    // Plain descriptors and handles, not stdio: a stream that failed would
    // try its buffered bytes again when closed, after the rollback below.
    // Held alone from finding the end to the sync, so a cut-back takes off
    // this instance's bytes only, never a record another one confirmed.
    // No folder known to the program: nothing is made anywhere else.
    if (path.empty())
        return fail(FileStatus::Failure::Open, std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code openError;
    const os::File file = OpenFile(path, os::File::Mode::Append, patience, openError);
    if (openError)
        return fail(FileStatus::Failure::Open, openError);

    repair::Tail tail;
    if (std::error_code error = file.Size(tail.size);
        error || (error = FindLeftover(file, tail.size, tail.shape, tail.last)))
        return fail(FileStatus::Failure::Read, error);

    // Every field of a record is followed by ";".
    const auto fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), ';'));
    repair::Plan plan = repair::Decide(tail, file.ownsEnd(), fields);
    std::filesystem::path keptAside;
    std::error_code keepError;
    if (plan.keeps()) {
        // What anyone typed is kept before anything else happens, or nothing
        // happens at all.
        const std::filesystem::path keptPath = KeptTailsPath(path);
        if ((keepError = KeepTail(file, plan.keepFrom, plan.keepTo, keptPath, patience)))
            plan = repair::IfNotKept(plan);
        else if (plan.told)
            keptAside = keptPath;
    }
    if (plan.action == repair::Action::Refuse)
        return fail(FileStatus::Failure::KeptTails, keepError);
    const os::Offset at = plan.at;
    if (at < tail.size) {
        if (const std::error_code error = file.CutTo(at))
            return fail(FileStatus::Failure::Write, error);
    }
    const std::string_view lineEnd = plan.lineEnd;
    std::string bytes;
    bytes.reserve(lineEnd.size() + line.size());
    bytes += lineEnd;
    bytes += line;

    // A record is on disk whole or not at all: whatever part of it went in
    // before a failure is cut off again, so a later try cannot leave a
    // fragment, or the same record twice, in the archive. Unless this
    // instance does not own the archive's end: it may be another till's
    // record by now, and what is left is dealt with as a power cut's at the
    // next append.
    const auto rollBack = [&](FileStatus::Failure failure, std::error_code error) {
        FileStatus status = fail(failure, error);
        status.torn = !file.ownsEnd() || file.CutTo(at);
        status.keptAside = keptAside;
        return status;
    };
    if (const std::error_code error = file.Write(bytes))
        return rollBack(FileStatus::Failure::Write, error);
    if (const std::error_code error = file.Sync())
        return rollBack(FileStatus::Failure::Sync, error);
    // The first record's archive must outlive a power cut as the record
    // does, whichever instance or report made the file, and whether or not
    // an earlier try at this sync failed.
    if (tail.shape.start == 0) {
        if (const std::error_code error = os::SyncFolderOf(path))
            return rollBack(FileStatus::Failure::Sync, error);
    }
    // Once synced the record is kept; closing can add nothing to that.
    FileStatus done = FileStatus::Ok();
    done.keptAside = keptAside;
    return done;
}

FileStatus RemoveArchive(const std::filesystem::path& path, const Patience& patience,
                         const std::function<std::error_code()>& remove)
{
    std::error_code error;
    const os::File held = OpenFile(path, os::File::Mode::Remove, patience, error);
    if (error == std::errc::no_such_file_or_directory)
        return FileStatus::Ok();
    if (!error)
        error = remove();
    return error ? FileStatus{FileStatus::Failure::Write, error, path} : FileStatus::Ok();
}

}  // namespace archive
