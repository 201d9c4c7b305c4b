// The records the crash test appends. From its round and index alone a
// record is known byte for byte, so a whole record can be told from any
// piece of one.
#pragma once

#include <cstdint>
#include <string>

namespace numora_test {

inline std::string CrashRecord(int round, int index)
{
    std::uint64_t h = static_cast<std::uint64_t>(round) * 1000003u + static_cast<std::uint64_t>(index);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    h ^= h >> 31;
    // Mostly short, as a till's records are; every fourth one spans many
    // pages, so that a kill can land in the middle of its write.
    const std::size_t length = index % 4 == 3 ? 64 * 1024 + h % (256 * 1024) : 10 + h % 90;
    std::string payload(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        payload[i] = static_cast<char>('a' + (h + i * 7) % 26);
    return std::to_string(round) + ";" + std::to_string(index) + ";" + std::to_string(length) + ";" + payload + ";" +
           std::to_string(h) + ";;;end;\r\n";
}

}  // namespace numora_test
