// A file read or written in large blocks with the system's own calls, no
// stdio in between: the report streams the archive through two of these.
// The only place where the reading and report side calls the platform.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace archive {

// The block size the report reads and writes with: large enough that the
// calls cost little beside the copying, small enough to stay in the cache.
inline constexpr std::size_t kBlockSize = std::size_t{1} << 16;

class BlockFile {
public:
    enum class Mode {
        Read,    // an existing file, read only
        Create,  // created, or emptied when it exists; write only
    };

    BlockFile(const std::filesystem::path& path, Mode mode);
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile();

    // Why the file could not be opened; empty when it is open.
    [[nodiscard]] std::error_code openError() const { return openError_; }
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }

    // Reads up to `size` bytes into `to`: how many came, 0 at the end of the
    // file; on failure 0 with `error` set.
    [[nodiscard]] std::size_t Read(char* to, std::size_t size, std::error_code& error);

    // Writes all of `bytes`, or says why not.
    [[nodiscard]] std::error_code Write(std::string_view bytes);

    // Closes the file now and says whether that failed (it can, for data
    // still on its way).
    [[nodiscard]] std::error_code Close();

private:
    int fd_ = -1;
    std::error_code openError_;
};

}  // namespace archive
