#include "archive/archive_lines.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "archive/file_io.h"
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

ArchiveLines::ArchiveLines(const std::filesystem::path& path) : path_(path), file_(path, BlockFile::Mode::Read)
{
    if (!file_.isOpen()) {
        atEnd_ = true;
        if (file_.openError() != std::errc::no_such_file_or_directory) {
            failure_ = FileStatus::Failure::Open;
            error_ = file_.openError();
            return;
        }
        // No archive yet: it has no records. Creating it empty is a
        // courtesy; failing to do so loses nothing.
        OpenFile(path, "ab");
        return;
    }
    capacity_ = kBlockSize;
    block_ = std::make_unique<char[]>(capacity_ + kChunk);
}

bool ArchiveLines::Next(ArchiveLine& line)
{
    for (;;) {
        // Every ";", line feed or markup character of the chunk in turn: on
        // an archive line that is eight ";" and a line feed, the same steps
        // line after line.
        while (marks_ != 0) {
            const std::size_t at = base_ + static_cast<std::size_t>(std::countr_zero(marks_));
            marks_ &= marks_ - 1;
            const char c = block_[at];
            if (c == ';') {
                ends_[closed_] = at;
                closed_ += closed_ < kFields;
            } else if (c == '\n') {
                Hand(line, at);
                return true;
            } else {
                markup_ = true;
            }
        }
        if (next_ >= end_ && (atEnd_ || !Refill()))
            return false;
        base_ = next_;
        const std::size_t valid = end_ - base_;
        marks_ = line_bytes::StructureMask(block_.get() + base_);
        if (valid < kChunk)
            marks_ &= (std::uint64_t{1} << valid) - 1;
        next_ = base_ + std::min(valid, kChunk);
    }
}

void ArchiveLines::Hand(ArchiveLine& line, std::size_t feed)
{
    std::size_t end = feed;
    if (end > begin_ && block_[end - 1] == '\r')
        --end;
    const char* const block = block_.get();
    line.text = std::string_view(block + begin_, end - begin_);
    // The field after the last ";" runs to the line's end; any after it are
    // empty.
    for (std::size_t k = closed_; k < kFields; ++k)
        ends_[k] = end;
    std::size_t start = begin_;
    for (std::size_t k = 0; k < kFields; ++k) {
        line.fields[k] = std::string_view(block + start, ends_[k] - start);
        start = std::min(ends_[k] + 1, end);
    }
    line.closed = closed_;
    line.markup = markup_;
    begin_ = feed + 1;
    closed_ = 0;
    markup_ = false;
}

bool ArchiveLines::Refill()
{
    // The start of a line that runs past the block moves to its front; a
    // line longer than the block makes the block grow.
    if (begin_ > 0) {
        std::memmove(block_.get(), block_.get() + begin_, end_ - begin_);
        for (std::size_t k = 0; k < closed_; ++k)
            ends_[k] -= begin_;
        end_ -= begin_;
        next_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        const std::size_t grown = capacity_ * 2;
        std::unique_ptr<char[]> bigger = std::make_unique<char[]>(grown + kChunk);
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
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

FileStatus ArchiveLines::status() const
{
    if (failure_ == FileStatus::Failure::None)
        return FileStatus::Ok();
    return FileStatus{failure_, error_, path_};
}

FileStatus ReadArchive(const std::filesystem::path& path, const std::function<void(const LineFields&)>& onLine)
{
    ArchiveLines lines(path);
    for (ArchiveLine line; lines.Next(line);)
        onLine(line.fields);
    return lines.status();
}

}  // namespace archive
