// The records the crash test appends. From its round and index alone a
// record is known byte for byte, so a whole record can be told from any
// piece of one.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_lines.h"
#include "archive/archive_file.h"

namespace numora_test {

// Rounds from here on have short records only, a till's own size, each one
// written by a single call.
inline constexpr int kShortRounds = 1000000;

inline std::string CrashRecord(int round, int index)
{
    std::uint64_t h = static_cast<std::uint64_t>(round) * 1000003u + static_cast<std::uint64_t>(index);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    h ^= h >> 31;
    // Mostly short, as a till's records are; every fourth one spans many
    // pages, so that a kill can land in the middle of its write.
    const std::size_t length = index % 4 == 3 && round < kShortRounds ? 64 * 1024 + h % (256 * 1024) : 10 + h % 90;
    std::string payload(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        payload[i] = static_cast<char>('a' + (h + i * 7) % 26);
    return std::to_string(round) + ";" + std::to_string(index) + ";" + std::to_string(length) + ";" + payload + ";" +
           std::to_string(h) + ";;;end;\r\n";
}

struct RecordId {
    int round = -1, index = -1;
    auto operator<=>(const RecordId&) const = default;
};

// The record a line (without its line end) holds whole, if it holds one.
inline std::optional<RecordId> WholeRecord(std::string_view line)
{
    const archive::LineFields fields = archive::SplitLine(line);
    RecordId id;
    try {
        id = {std::stoi(std::string(fields[0])), std::stoi(std::string(fields[1]))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (id.round < 0 || id.index < 0)
        return std::nullopt;
    const std::string record = CrashRecord(id.round, id.index);
    if (std::string_view(record).substr(0, record.size() - 2) != line)
        return std::nullopt;
    return id;
}

}  // namespace numora_test
