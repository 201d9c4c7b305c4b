/*
 * Opens, reads, writes and closes a file through bare descriptors, with one set of small wrappers
 * per platform that all report failure as a negative result plus errno. The BlockFile methods
 * above them turn errno into an error_code and retry calls a signal interrupted. The constructor
 * opens and keeps any error, so isOpen is to be checked before the first Read or Write.
 */
#include "archive/block_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace archive {
namespace {

// A zero errno becomes EIO, so a failed call cannot yield an error_code that reads as success.
std::error_code Errno(int err)
{
    return {err ? err : EIO, std::generic_category()};
}

#ifdef _WIN32
// The C runtime's descriptors: one call per block, like read and write, and
// errno set on failure. Counts are unsigned int there.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

int OpenPath(const std::filesystem::path& path, BlockFile::Mode mode)
{
    const int flags = mode == BlockFile::Mode::Read ? _O_RDONLY | _O_BINARY | _O_NOINHERIT
                                                    : _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT;
    int fd = -1;
    const errno_t err = _wsopen_s(&fd, path.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (err != 0) {
        errno = err;
        return -1;
    }
    return fd;
}
long long ReadSome(int fd, char* to, std::size_t size)
{
    // The cap keeps the size within unsigned int and the count returned within int; Read may thus
    // bring less than asked.
    return _read(fd, to, static_cast<unsigned>(std::min(size, kMostPerCall)));
}
long long WriteSome(int fd, const char* from, std::size_t size)
{
    return _write(fd, from, static_cast<unsigned>(std::min(size, kMostPerCall)));
}
int CloseFd(int fd)
{
    return _close(fd);
}
#else
int OpenPath(const std::filesystem::path& path, BlockFile::Mode mode)
{
    const int flags = mode == BlockFile::Mode::Read ? O_RDONLY | O_CLOEXEC : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
long long ReadSome(int fd, char* to, std::size_t size)
{
    return ::read(fd, to, size);
}
long long WriteSome(int fd, const char* from, std::size_t size)
{
    return ::write(fd, from, size);
}
int CloseFd(int fd)
{
    return ::close(fd);
}
#endif

}  // namespace

BlockFile::BlockFile(const std::filesystem::path& path, Mode mode) : fd_(OpenPath(path, mode))
{
    if (fd_ < 0)
        openError_ = Errno(errno);
}

BlockFile::~BlockFile()
{
    // An error from closing is lost here; a writer that needs it calls Close first, which leaves
    // -1 behind.
    if (fd_ >= 0)
        (void)CloseFd(fd_);
}

std::size_t BlockFile::Read(char* to, std::size_t size, std::error_code& error)
{
    for (;;) {
        const long long got = ReadSome(fd_, to, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error = Errno(errno);
            return 0;
        }
    }
}

std::error_code BlockFile::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const long long wrote = WriteSome(fd_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return Errno(errno);
        // Without this a call that takes nothing would repeat forever.
        if (wrote == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        // A call may take only part: of 65536 bytes with 40000 written, the remaining 25536 go
        // round again.
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return {};
}

std::error_code BlockFile::Close()
{
    // Cleared before closing, so the destructor does not close the same number twice.
    const int fd = fd_;
    fd_ = -1;
    // A descriptor is released even when close reports an error; retrying
    // could close another file opened meanwhile.
    return CloseFd(fd) == 0 ? std::error_code() : Errno(errno);
}

}  // namespace archive
