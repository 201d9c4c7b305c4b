#include "archive/archive_lines.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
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
    : m_path(path), m_file(OpenFile(path, os::File::Mode::Read, patience, m_error))
{
    if (m_error) {
        m_atEnd = true;
        if (m_error != std::errc::no_such_file_or_directory) {
            m_failure = FileStatus::Failure::Open;
            return;
        }
        // No archive yet: it has no records. Creating it empty is a
        // courtesy; failing to do so loses nothing. Its name is made durable
        // at once, as the first record's append would: a power cut cannot
        // then take away a file a record went into.
        m_error.clear();
        std::error_code created;
        if (OpenFile(path, os::File::Mode::Append, patience, created).isOpen())
            (void)os::SyncFolderOf(path);
        return;
    }
    // The whole archive in one read where it fits a block: a short one
    // takes a small block that stays in the cache, a year's the full one.
    // Not cleared: a block is only looked at as far as it was read, and the
    // chunk past that is cleared at each read.
    // Its size known, it is read to there and no further: no call is spent
    // on being told it ended.
    os::Offset size = 0;
    if (!m_file.Size(size))
        m_size = size;
    const std::size_t wanted =
        m_size < 0 ? kBlockSize : static_cast<std::size_t>(std::min<os::Offset>(m_size, kBlockSize));
    m_capacity = std::clamp(wanted, kFirstBlock, kBlockSize);
    m_block = std::make_unique_for_overwrite<char[]>(m_capacity + kChunk);
    std::memset(m_block.get(), 0, kChunk);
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
        const Filled filled = Fill(offset);
        if (filled == Filled::Full)
            return PassOver(line);
        if (filled == Filled::End)
            return false;
        const std::size_t valid = std::min(m_end - m_begin - offset, kChunk);
        const std::uint64_t read = valid == kChunk ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1;
        const line_bytes::Marks marks = line_bytes::StructureMarks(m_block.get() + m_begin + offset);
        const std::uint64_t feeds = marks.feeds & read;
        const std::uint64_t before = (feeds & (0 - feeds)) - 1;  // every bit when there is no feed
        std::uint64_t semicolons = marks.semicolons & before & read;
        markup |= (marks.markup & before & read) != 0;
        zero |= (marks.zeros & before & read) != 0;
        // Eight slots filled whatever was found: the ones past the fields
        // found are written over or never read.
        std::size_t found = 0;
        for (std::size_t k = 0; k < kFields; ++k) {
            m_ends[closed + k] = offset + static_cast<std::size_t>(std::countr_zero(semicolons));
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
    const char* const start = m_block.get() + m_begin;
    std::size_t end = feed;
    if (end > 0 && start[end - 1] == '\r')
        --end;
    line.text = std::string_view(start, end);
    // The field after the last ";" runs to the line's end; any after it are
    // empty.
    std::size_t from = 0;
    for (std::size_t k = 0; k < kFields; ++k) {
        const std::size_t to = k < closed ? m_ends[k] : end;
        line.fields[k] = std::string_view(start + from, to - from);
        from = std::min(to + 1, end);
    }
    line.closed = closed;
    line.markup = markup;
    line.zero = zero;
    line.whole = true;
    m_begin += feed + 1;
}

// Makes the block hold a whole chunk from `offset` past the line's start, or
// all that is left of the archive: End when nothing is left there, Full when
// the line runs past the block.
ArchiveLines::Filled ArchiveLines::Fill(std::size_t offset)
{
    while (m_end - m_begin - offset < kChunk && !m_atEnd) {
        if (!Refill())
            return Filled::Full;
    }
    return m_begin + offset < m_end ? Filled::Chunk : Filled::End;
}

// False when the line being read fills the whole block.
bool ArchiveLines::Refill()
{
    // The start of a line that runs past the block moves to its front.
    if (m_begin > 0) {
        std::memmove(m_block.get(), m_block.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_blockAt += static_cast<os::Offset>(m_begin);
        m_begin = 0;
    }
    if (m_end == m_capacity)
        return false;
    const os::Offset at = m_blockAt + static_cast<os::Offset>(m_end);
    std::size_t want = m_capacity - m_end;
    if (m_size >= 0)
        want = static_cast<std::size_t>(std::clamp<os::Offset>(m_size - at, 0, static_cast<os::Offset>(want)));
    std::size_t got = 0;
    if (want > 0) {
        std::error_code error;
        got = m_file.ReadAt(at, m_block.get() + m_end, want, error);
        if (error)
            Failed(error);
    }
    // Fewer bytes than asked for come only at the end.
    if (got < want || want == 0 || (m_size >= 0 && at + static_cast<os::Offset>(got) >= m_size))
        m_atEnd = true;
    m_end += got;
    // The search reads a chunk at a time, so up to a chunk past the end.
    std::memset(m_block.get() + m_end, 0, kChunk);
    return true;
}

void ArchiveLines::Failed(std::error_code error)
{
    m_failure = FileStatus::Failure::Read;
    m_error = error ? error : std::make_error_code(std::errc::io_error);
    m_atEnd = true;
    m_begin = m_end;
}

// A line that fills the block from its start: searched a block at a time
// for its end, its first eight ";" and a zero byte, each block let go once
// searched. One that ends in the block after all is handed over as any
// other; a longer one by where its fields lie.
bool ArchiveLines::PassOver(ArchiveLine& line)
{
    const char* const block = m_block.get();
    const os::Offset lineAt = m_blockAt + static_cast<os::Offset>(m_begin);
    std::array<os::Offset, kFields> separators{};
    std::size_t closed = 0;
    bool zero = false, letGo = false;
    char before = '\0';  // the byte before the block, once one was let go
    for (std::size_t p = m_begin;;) {
        const char* const from = block + p;
        const std::size_t left = m_end - p;
        const auto* feed = static_cast<const char*>(std::memchr(from, '\n', left));
        const char* const stop = feed ? feed : from + left;
        // A zero byte makes no record: the rest only needs its end.
        zero = zero || std::memchr(from, '\0', static_cast<std::size_t>(stop - from)) != nullptr;
        for (const char* q = from; !zero && closed < kFields;) {
            q = static_cast<const char*>(std::memchr(q, ';', static_cast<std::size_t>(stop - q)));
            if (q == nullptr)
                break;
            separators[closed++] = m_blockAt + (q - block);
            ++q;
        }
        if (feed != nullptr) {
            const std::size_t at = static_cast<std::size_t>(feed - block);
            const char last = at > p ? feed[-1] : before;
            const os::Offset textEnd = m_blockAt + static_cast<os::Offset>(at) - (last == '\r' ? 1 : 0);
            if (!letGo) {
                bool markup = false;
                for (const char* c = block + m_begin; c < feed && !markup; ++c)
                    markup = *c == '&' || *c == '<' || *c == '>' || *c == '"';
                for (std::size_t k = 0; k < closed; ++k)
                    m_ends[k] = static_cast<std::size_t>(separators[k] - lineAt);
                Hand(line, at - m_begin, closed, markup, zero);
                return true;
            }
            os::Offset fieldAt = lineAt;
            for (std::size_t k = 0; k < kFields; ++k) {
                const os::Offset to = k < closed ? separators[k] : textEnd;
                m_longStart[k] = fieldAt;
                m_longEnd[k] = std::max(fieldAt, to);
                fieldAt = std::min(to + 1, textEnd);
            }
            line.text = {};
            line.fields = {};
            line.closed = closed;
            line.markup = true;
            line.zero = zero;
            line.whole = false;
            m_begin = at + 1;
            return true;
        }
        if (m_atEnd) {
            m_begin = m_end;
            return false;  // a last line without its line end is not a line yet
        }
        before = block[m_end - 1];
        m_blockAt += static_cast<os::Offset>(m_end);
        m_begin = m_end = 0;
        letGo = true;
        p = 0;
        (void)Refill();
    }
}

std::uint64_t ArchiveLines::FieldSize(std::size_t k) const
{
    return static_cast<std::uint64_t>(m_longEnd[k] - m_longStart[k]);
}

bool ArchiveLines::ReadField(std::size_t k, const std::function<void(std::string_view)>& take)
{
    if (!m_piece)
        m_piece = std::make_unique_for_overwrite<char[]>(kBlockSize);
    for (os::Offset at = m_longStart[k]; at < m_longEnd[k];) {
        const std::size_t want = static_cast<std::size_t>(std::min<os::Offset>(m_longEnd[k] - at, kBlockSize));
        std::error_code error;
        if (m_file.ReadAt(at, m_piece.get(), want, error) != want) {
            Failed(error);
            return false;
        }
        take(std::string_view(m_piece.get(), want));
        at += static_cast<os::Offset>(want);
    }
    return true;
}

FileStatus ArchiveLines::status() const
{
    if (m_failure == FileStatus::Failure::None)
        return FileStatus::Ok();
    return FileStatus{m_failure, m_error, m_path};
}

FileStatus ReadArchive(const std::filesystem::path& path, const std::function<void(const LineFields&)>& onLine,
                       const Patience& patience)
{
    ArchiveLines lines(path, patience);
    for (ArchiveLine line; lines.Next(line);) {
        if (line.whole) {
            onLine(line.fields);
            continue;
        }
        std::array<std::string, std::tuple_size_v<LineFields>> copies;
        LineFields fields;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (!lines.ReadField(k, [&](std::string_view piece) { copies[k] += piece; }))
                return lines.status();
            fields[k] = copies[k];
        }
        onLine(fields);
    }
    return lines.status();
}

}  // namespace archive
