// The file contract on Linux and other Unix systems.
//
// An archive is held with an open-file-description lock (F_OFD_SETLK) over
// the whole file: a POSIX record lock, which local file systems, NFS (NLM
// and NFSv4 locks) and SMB mounts (byte-range locks) carry between processes
// and machines, tied to the open file rather than to the process, so two
// windows of one program exclude each other too and closing another
// descriptor of the same file drops nothing.
#include "archive/os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "archive/os_wait.h"

namespace archive::os {
namespace {

std::error_code Errno(int error)
{
    return {error ? error : EIO, std::generic_category()};
}

int OpenFlags(File::Mode mode)
{
    switch (mode) {
    case File::Mode::Read: return O_RDONLY | O_CLOEXEC;
    // Without O_EXCL, a link to a file not made yet is created through.
    case File::Mode::Append: return O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC;
    case File::Mode::Remove: return O_RDWR | O_CLOEXEC;
    case File::Mode::Create: return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}

int OpenPath(const std::filesystem::path& path, int flags)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One try at the lock: 0, or why not (EAGAIN while another holds it).
int TryLock(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // from the start to wherever the end will be
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Whether `path` still names the open file: a deletion or a move to the
// trash may have taken it away while this instance waited for it.
bool StillNamed(int fd, const std::filesystem::path& path)
{
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

File File::Open(const std::filesystem::path& path, Mode mode, const Patience& patience, std::error_code& error)
{
    error.clear();
    Wait wait(patience);
    const auto busy = [&] {
        error = std::make_error_code(std::errc::device_or_resource_busy);
        return File();
    };
    for (;;) {
        File file;
        file.fd_ = OpenPath(path, OpenFlags(mode));
        if (file.fd_ < 0 && mode == Mode::Remove && (errno == EACCES || errno == EROFS))
            file.fd_ = OpenPath(path, O_RDONLY | O_CLOEXEC);  // a read-only archive is held against writers
        if (file.fd_ < 0) {
            error = Errno(errno);
            return {};
        }
        if (mode == Mode::Create)
            return file;

        // The lock is tried again on the same open file until it comes or
        // the wait is over; the file may have lost its name meanwhile.
        const short type = (::fcntl(file.fd_, F_GETFL) & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
        int locked;
        while ((locked = TryLock(file.fd_, type)) == EAGAIN || locked == EACCES) {
            if (!wait.Again())
                return busy();
        }
        // A file system that keeps no locks holds nothing for anyone: work
        // as before rather than refuse every count, knowing it is not held.
        file.held_ = locked == 0;
        if (locked != 0 && locked != ENOLCK && locked != EINVAL && locked != EOPNOTSUPP) {
            error = Errno(locked);
            return {};
        }
        if (StillNamed(file.fd_, path))
            return file;
        // Deleted or moved to the trash while this instance waited: the
        // name's file now, a new archive perhaps.
        if (!wait.Again())
            return busy();
    }
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), held_(std::exchange(other.held_, false)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            (void)::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

File::~File()
{
    if (fd_ >= 0)
        (void)::close(fd_);
}

bool File::isOpen() const
{
    return fd_ >= 0;
}

std::size_t File::Read(char* to, std::size_t size, std::error_code& error) const
{
    for (;;) {
        const ssize_t got = ::read(fd_, to, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error = Errno(errno);
            return 0;
        }
    }
}

std::size_t File::ReadAt(Offset at, char* to, std::size_t size, std::error_code& error) const
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, to + got, size - got, at + static_cast<Offset>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = Errno(errno);
            return 0;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::error_code File::Write(std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return Errno(errno);
        if (wrote == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return {};
}

std::error_code File::Size(Offset& size) const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return Errno(errno);
    size = st.st_size;
    return {};
}

std::error_code File::Sync() const
{
    return ::fsync(fd_) == 0 ? std::error_code() : Errno(errno);
}

std::error_code File::CutTo(Offset size) const
{
    return ::ftruncate(fd_, size) == 0 ? std::error_code() : Errno(errno);
}

std::error_code File::Close()
{
    // A descriptor is released even when close reports an error; retrying
    // could close another file opened meanwhile.
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? std::error_code() : Errno(errno);
}

std::error_code SyncFolderOf(const std::filesystem::path& path)
{
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = OpenPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Errno(errno);
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    (void)::close(fd);
    // Some file systems keep no folder data of their own to sync.
    if (synced == EINVAL || synced == EROFS)
        return {};
    return synced ? Errno(synced) : std::error_code();
}

std::u16string ExistingName(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::exists(real, error))
        return {};
    return real.filename().u16string();
}

std::error_code LastError()
{
    return Errno(errno);
}

}  // namespace archive::os
