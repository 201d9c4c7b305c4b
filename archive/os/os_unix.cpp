// The file contract on Linux and other Unix systems.
//
// An archive is held with an open-file-description lock (F_OFD_SETLK) over
// the whole file: a POSIX record lock, which local file systems, NFS (NLM
// and NFSv4 locks) and SMB mounts (byte-range locks) carry between processes
// and machines, tied to the open file rather than to the process, so two
// windows of one program exclude each other too and closing another
// descriptor of the same file drops nothing.
#include "archive/os/os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

namespace archive::os {
namespace {

std::error_code Errno(int error)
{
    return {error ? error : EIO, std::generic_category()};
}

int OpenFlags(File::Mode mode)
{
    // Never blocking on a FIFO or a device met in a file's place; a regular
    // file ignores the flag. Create empties the file once it is known to be one.
    constexpr int kCommon = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case File::Mode::Read: return O_RDONLY | kCommon;
    // Without O_EXCL, a link to a file not made yet is created through.
    case File::Mode::Append: return O_RDWR | O_APPEND | O_CREAT | kCommon;
    case File::Mode::Remove: return O_RDWR | kCommon;
    case File::Mode::Create: return O_WRONLY | O_CREAT | kCommon;
    }
    return O_RDONLY | kCommon;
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

// The answers of a file system that keeps no locks at all.
bool NoLocksHere(int error)
{
    return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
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

// Whether the open file lies on a disk of this computer rather than behind
// a network or a FUSE program, by the file system's type.
bool OnLocalDisk(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    static constexpr unsigned long kRemote[] = {
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x65735546,  // FUSE: sshfs, gvfs's smb:// and sftp://, virtiofs, ...
        0x01021997,  // 9p
        0x5346414F,  // AFS
        0x6B414653,  // kAFS
        0x00C36400,  // Ceph
        0x73757245,  // Coda
        0x564C,      // NCP
        0x7461636F,  // OCFS2
        0x01161970,  // GFS2
        0x13661366,  // OrangeFS
        0x0BD00BD0,  // Lustre
    };
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
    return std::find(std::begin(kRemote), std::end(kRemote), type) == std::end(kRemote);
}

// Why what stands at `path` is not a regular file, or 0 when it is one.
int NotRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return 0;
    return S_ISDIR(mode) ? EISDIR : ESPIPE;
}

}  // namespace

File File::Open(const std::filesystem::path& path, Mode mode, std::error_code& error)
{
    error.clear();
    const auto fail = [&](int why) {
        error = Errno(why);
        return File();
    };
    File file;
    file.fd_ = OpenPath(path, OpenFlags(mode));
    if (file.fd_ < 0 && mode == Mode::Remove && (errno == EACCES || errno == EROFS))
        file.fd_ = OpenPath(path, OpenFlags(Mode::Read));  // a read-only archive is held against writers
    if (file.fd_ < 0) {
        const int why = errno;
        // A FIFO nobody reads refuses a writer that will not wait.
        struct stat st {};
        if (why == ENXIO && ::stat(path.c_str(), &st) == 0 && NotRegular(st.st_mode))
            return fail(NotRegular(st.st_mode));
        return fail(why);
    }
    struct stat st {};
    if (::fstat(file.fd_, &st) != 0)
        return fail(errno);
    if (const int why = NotRegular(st.st_mode))
        return fail(why);
    const int flags = ::fcntl(file.fd_, F_GETFL);
    (void)::fcntl(file.fd_, F_SETFL, flags & ~O_NONBLOCK);
    file.local_ = OnLocalDisk(file.fd_);
    if (mode == Mode::Create)
        return ::ftruncate(file.fd_, 0) == 0 ? std::move(file) : fail(errno);

    const int locked = TryLock(file.fd_, (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK);
    if (locked == EAGAIN || locked == EACCES)
        return fail(EBUSY);
    // A file system that keeps no locks holds nothing for anyone: work as
    // before rather than refuse every count, knowing it is not held.
    if (locked != 0 && !NoLocksHere(locked))
        return fail(locked);
    file.held_ = locked == 0;
    // Deleted or moved to the trash before it was held: the name's file
    // now, a new archive perhaps, is tried next.
    if (!StillNamed(file.fd_, path))
        return fail(EBUSY);
    return file;
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      held_(std::exchange(other.held_, false)),
      local_(std::exchange(other.local_, false))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            (void)::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        held_ = std::exchange(other.held_, false);
        local_ = std::exchange(other.local_, false);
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
