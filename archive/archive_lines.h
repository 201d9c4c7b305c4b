// The archive read back line by line through one large block, the way every
// report reads it: lines of any length, their fields found in the same pass
// that finds their ends, nothing copied. A line longer than the block is
// never held: it is passed over once to find its end and its fields, and
// the fields wanted are read again from the file in pieces. So the memory
// stays a few blocks whatever the archive holds.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "archive/archive_file.h"
#include "archive/os/os.h"

namespace archive {

// The fields of one archive line: up to eight texts, as Latin-1 bytes.
// Views into the reader's buffer, valid during the callback only.
using LineFields = std::array<std::string_view, 8>;

// Splits a line without its line end: ";" closes a field, the rest after the
// eighth ";" is dropped, missing fields stay empty.
[[nodiscard]] LineFields SplitLine(std::string_view line);

// Hands every complete line of the archive to `onLine`, in file order,
// holding it against writers meanwhile (waiting for it as `patience` says).
// Lines may be of any length; a last line without a line end is not a line
// yet, and a line holding a zero byte (a power cut's) is none. A missing
// archive is created empty, its name made durable, and has no lines.
// A line longer than the block has its eight fields copied out whole for
// the call, so this holds such a line; the report streams it instead.
FileStatus ReadArchive(const std::filesystem::path& path, const std::function<void(const LineFields&)>& onLine,
                       const Patience& patience = {});

// One complete line of the archive; views into the reader's block, valid
// until the next line is read. The block goes on for at least
// kBytesPastLine bytes after every line, so a copy may take whole steps of
// up to that many bytes and leave what it took too much.
inline constexpr std::size_t kBytesPastLine = 64;
struct ArchiveLine {
    std::string_view text;   // without its line feed and a carriage return before it
    LineFields fields;       // as SplitLine gives them
    std::size_t closed = 0;  // how many fields a ";" closed, at most eight
    bool markup = false;     // the line holds "&", "<", ">" or a double quote
    bool zero = false;       // the line holds a zero byte: no record (leftover.h)
    // False for a line longer than the block: `text` and `fields` are then
    // empty, `markup` unknown (taken as true), and the fields are read with
    // ArchiveLines::FieldSize and ReadField.
    bool whole = true;
};

// The block size the report reads and writes with: large enough that a
// share, which may take 50 ms a call, is asked few times for a year's
// archive; small enough that the memory is nothing beside the window's.
inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Where a report starts, growing to kBlockSize as the archive or the report
// proves long.
inline constexpr std::size_t kFirstBlock = std::size_t{1} << 16;

class ArchiveLines {
public:
    // Opens the archive and holds it against writers until destroyed,
    // waiting for it as `patience` says; a missing one is created empty (its
    // name made durable) and has no lines.
    explicit ArchiveLines(const std::filesystem::path& path, const Patience& patience = {});

    // The next complete line. False at the end of the archive (a last line
    // without its line end is not a line yet) or when reading failed. A
    // line holding a zero byte is no record and is passed over.
    [[nodiscard]] bool Next(ArchiveLine& line);

    // Whether the archive was opened and read to its end without a fault.
    [[nodiscard]] FileStatus status() const;

    // Of the last line handed over when it was not whole: the bytes of its
    // field `k`, and those bytes read again from the archive, handed to
    // `take` in pieces of at most a block. False when reading failed; the
    // reading of the archive then ends, and status() says why.
    [[nodiscard]] std::uint64_t FieldSize(std::size_t k) const;
    [[nodiscard]] bool ReadField(std::size_t k, const std::function<void(std::string_view)>& take);

private:
    static constexpr std::size_t kFields = std::tuple_size_v<LineFields>;
    static constexpr std::size_t kChunk = kBytesPastLine;  // bytes searched at once

    enum class Filled { Chunk, End, Full };
    [[nodiscard]] bool NextLine(ArchiveLine& line);
    [[nodiscard]] Filled Fill(std::size_t offset);
    [[nodiscard]] bool Refill();
    void Hand(ArchiveLine& line, std::size_t feed, std::size_t closed, bool markup, bool zero);
    [[nodiscard]] bool PassOver(ArchiveLine& line);
    void Failed(std::error_code error);

    std::filesystem::path m_path;
    FileStatus::Failure m_failure = FileStatus::Failure::None;
    std::error_code m_error;  // before m_file, which is opened into it
    os::File m_file;
    // The archive's size when opened: reading stops there, without a call
    // to find the end. -1 when the system could not say.
    os::Offset m_size = -1;
    os::Offset m_blockAt = 0;         // where in the archive m_block starts
    std::unique_ptr<char[]> m_block;  // m_capacity bytes and one chunk more to search past the end
    std::size_t m_capacity = 0;
    std::size_t m_end = 0;    // end of the bytes read
    std::size_t m_begin = 0;  // start of the line being read
    // Where each ";" of the line stands, from its start; a search of a chunk
    // fills up to eight slots past the ones taken, found or not.
    std::size_t m_ends[2 * kFields] = {};
    bool m_atEnd = false;
    // The last line passed over, longer than the block: where each of its
    // fields starts and ends in the archive.
    std::array<os::Offset, kFields> m_longStart{}, m_longEnd{};
    std::unique_ptr<char[]> m_piece;  // a block for ReadField
};

}  // namespace archive
