#include "archive/archive_lines.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "archive/line_bytes.h"

namespace archive {

LineFields SplitLine(std::string_view line)
{
    LineFields fields{};
    std::size_t start = 0;
    for (std::string_view& field : fields) {
        const std::size_t end = line.find(';', start);
        if (end == std::string_view::npos) {
            field = line.substr(start);
            break;
        }
        field = line.substr(start, end - start);
        start = end + 1;
    }
    return fields;
}

ArchiveLines::ArchiveLines(const std::filesystem::path& path, const Patience& patience)
    : path_(path), file_(OpenFile(path, os::File::Mode::Read, patience, error_))
{
    if (error_) {
        atEnd_ = true;
        if (error_ != std::errc::no_such_file_or_directory) {
            failure_ = FileStatus::Failure::Open;
            return;
        }
        // No archive yet: it has no records. Creating it empty is a
        // courtesy; failing to do so loses nothing. Its name is made durable
        // at once, as the first record's append would: a power cut cannot
        // then take away a file a record went into.
        error_.clear();
        std::error_code created;
        if (OpenFile(path, os::File::Mode::Append, patience, created).isOpen())
            (void)os::SyncFolderOf(path);
        return;
    }
    // The whole archive in one read where it fits a block: a short one
    // takes a small block that stays in the cache, a year's the full one.
    // Not cleared: a block is only looked at as far as it was read, and the
    // chunk past that is cleared at each read.
    os::Offset size = 0;
    const std::size_t wanted =
        file_.Size(size) ? kBlockSize : static_cast<std::size_t>(std::min<os::Offset>(size, kBlockSize)) + 1;
    capacity_ = std::clamp(wanted, kFirstBlock, kBlockSize);
    block_ = std::make_unique_for_overwrite<char[]>(capacity_ + kChunk);
    std::memset(block_.get(), 0, kChunk);
}

bool ArchiveLines::Next(ArchiveLine& line)
{
    while (NextLine(line)) {
        if (!line.zero)
            return true;
    }
    return false;
}

bool ArchiveLines::NextLine(ArchiveLine& line)
{
    // From the line's start, a chunk at a time up to its line feed: one or
    // two searches for an archive line, and no branch per field or
    // character.
    std::size_t closed = 0;
    bool markup = false, zero = false;
    for (std::size_t offset = 0;; offset += kChunk) {
        if (!Fill(offset))
            return false;
        const std::size_t valid = std::min(end_ - begin_ - offset, kChunk);
        const std::uint64_t read = valid == kChunk ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1;
        const line_bytes::Marks marks = line_bytes::StructureMarks(block_.get() + begin_ + offset);
        const std::uint64_t feeds = marks.feeds & read;
        const std::uint64_t before = (feeds & (0 - feeds)) - 1;  // every bit when there is no feed
        std::uint64_t semicolons = marks.semicolons & before & read;
        markup |= (marks.markup & before & read) != 0;
        zero |= (marks.zeros & before & read) != 0;
        // Eight slots filled whatever was found: the ones past the fields
        // found are written over or never read.
        std::size_t found = 0;
        for (std::size_t k = 0; k < kFields; ++k) {
            ends_[closed + k] = offset + static_cast<std::size_t>(std::countr_zero(semicolons));
            found += semicolons != 0;
            semicolons &= semicolons - 1;
        }
        closed = std::min(closed + found, kFields);
        if (feeds != 0) {
            Hand(line, offset + static_cast<std::size_t>(std::countr_zero(feeds)), closed, markup, zero);
            return true;
        }
        if (valid < kChunk)
            return false;  // a last line without its line end is not a line yet
    }
}

void ArchiveLines::Hand(ArchiveLine& line, std::size_t feed, std::size_t closed, bool markup, bool zero)
{
    const char* const start = block_.get() + begin_;
    std::size_t end = feed;
    if (end > 0 && start[end - 1] == '\r')
        --end;
    line.text = std::string_view(start, end);
    // The field after the last ";" runs to the line's end; any after it are
    // empty.
    std::size_t from = 0;
    for (std::size_t k = 0; k < kFields; ++k) {
        const std::size_t to = k < closed ? ends_[k] : end;
        line.fields[k] = std::string_view(start + from, to - from);
        from = std::min(to + 1, end);
    }
    line.closed = closed;
    line.markup = markup;
    line.zero = zero;
    begin_ += feed + 1;
}

// Makes the block hold a whole chunk from `offset` past the line's start, or
// all that is left of the archive; false when nothing is left there.
bool ArchiveLines::Fill(std::size_t& offset)
{
    while (end_ - begin_ - offset < kChunk && !atEnd_)
        Refill();
    return begin_ + offset < end_;
}

void ArchiveLines::Refill()
{
    // The start of a line that runs past the block moves to its front; a
    // line longer than the block makes the block grow.
    if (begin_ > 0) {
        std::memmove(block_.get(), block_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        const std::size_t grown = capacity_ * 2;
        std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(grown + kChunk);
        std::memcpy(bigger.get(), block_.get(), end_);
        block_ = std::move(bigger);
        capacity_ = grown;
    }
    std::error_code error;
    const std::size_t got = file_.Read(block_.get() + end_, capacity_ - end_, error);
    if (error) {
        failure_ = FileStatus::Failure::Read;
        error_ = error;
    }
    if (got == 0)
        atEnd_ = true;
    end_ += got;
    // The search reads a chunk at a time, so up to a chunk past the end.
    std::memset(block_.get() + end_, 0, kChunk);
}

FileStatus ArchiveLines::status() const
{
    if (failure_ == FileStatus::Failure::None)
        return FileStatus::Ok();
    return FileStatus{failure_, error_, path_};
}

FileStatus ReadArchive(const std::filesystem::path& path, const std::function<void(const LineFields&)>& onLine,
                       const Patience& patience)
{
    ArchiveLines lines(path, patience);
    for (ArchiveLine line; lines.Next(line);)
        onLine(line.fields);
    return lines.status();
}

}  // namespace archive
