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
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

namespace archive::os {
namespace {

// What a link names, however long; empty with `error` set when it cannot be read.
std::string ReadLink(const char* link, int& error)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link, target.data(), target.size());
        if (n < 0) {
            error = errno;
            return {};
        }
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            error = 0;
            return target;
        }
        target.resize(target.size() * 2);
    }
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::error_code Errno(int error)
{
    return {error ? error : EIO, std::generic_category()};
}

int OpenFlags(File::Mode mode)
{
    // Never blocking on a FIFO or a device met in a file's place; a regular
    // file ignores the flag.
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
    file.m_fd = OpenPath(path, OpenFlags(mode));
    if (file.m_fd < 0 && errno == ENOENT && (OpenFlags(mode) & O_CREAT)) {
        // Refused as missing although the system makes what is missing: a
        // name another computer deleted is still seen here for a while (a
        // share's client keeps what it saw of a folder). It is looked up
        // once more: O_EXCL has the system ask the share itself.
        file.m_fd = OpenPath(path, OpenFlags(mode) | O_EXCL);
        if (file.m_fd < 0 && errno == EEXIST)
            file.m_fd = OpenPath(path, OpenFlags(mode));  // made meanwhile, by another
    }
    if (file.m_fd < 0 && mode == Mode::Remove && (errno == EACCES || errno == EROFS))
        file.m_fd = OpenPath(path, OpenFlags(Mode::Read));  // a read-only archive is held against writers
    if (file.m_fd < 0) {
        const int why = errno;
        // A FIFO nobody reads refuses a writer that will not wait.
        struct stat st {};
        if (why == ENXIO && ::stat(path.c_str(), &st) == 0 && NotRegular(st.st_mode))
            return fail(NotRegular(st.st_mode));
        return fail(why);
    }
    struct stat st {};
    if (::fstat(file.m_fd, &st) != 0)
        return fail(errno);
    if (const int why = NotRegular(st.st_mode))
        return fail(why);
    const int flags = ::fcntl(file.m_fd, F_GETFL);
    (void)::fcntl(file.m_fd, F_SETFL, flags & ~O_NONBLOCK);
    if (mode == Mode::Create)
        return file;
    file.m_local = mode == Mode::Append && OnLocalDisk(file.m_fd);

    const int locked = TryLock(file.m_fd, (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK);
    if (locked == EAGAIN || locked == EACCES)
        return fail(EBUSY);
    // A file system that keeps no locks holds nothing for anyone: work as
    // before rather than refuse every count, knowing it is not held.
    if (locked != 0 && !NoLocksHere(locked))
        return fail(locked);
    file.m_held = locked == 0;
    // Deleted or moved to the trash before it was held: the name's file
    // now, a new archive perhaps, is tried next.
    if (!file.IsNamed(path))
        return fail(EBUSY);
    return file;
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_held(std::exchange(other.m_held, false)),
      m_local(std::exchange(other.m_local, false))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            (void)::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_held = std::exchange(other.m_held, false);
        m_local = std::exchange(other.m_local, false);
    }
    return *this;
}

File::~File()
{
    if (m_fd >= 0)
        (void)::close(m_fd);
}

bool File::isOpen() const
{
    return m_fd >= 0;
}

bool File::IsNamed(const std::filesystem::path& path) const
{
    struct stat open {
    }, named{};
    return ::fstat(m_fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && SameFile(open, named);
}

std::u16string File::Name() const
{
    // The system's own record of where the open file is: no call reaches
    // the folder, a share's included.
    int error = 0;
    const std::string path = ReadLink(("/proc/self/fd/" + std::to_string(m_fd)).c_str(), error);
    if (error || path.empty() || path[0] != '/')
        return {};
    return ShownText(path.substr(path.rfind('/') + 1));
}

std::size_t File::Read(char* to, std::size_t size, std::error_code& error) const
{
    for (;;) {
        const ssize_t got = ::read(m_fd, to, size);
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
        const ssize_t n = ::pread(m_fd, to + got, size - got, at + static_cast<Offset>(got));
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
        const ssize_t wrote = ::write(m_fd, bytes.data(), bytes.size());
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
    if (::fstat(m_fd, &st) != 0)
        return Errno(errno);
    size = st.st_size;
    return {};
}

std::error_code File::Sync() const
{
    return ::fsync(m_fd) == 0 ? std::error_code() : Errno(errno);
}

std::error_code File::CutTo(Offset size) const
{
    return ::ftruncate(m_fd, size) == 0 ? std::error_code() : Errno(errno);
}

std::error_code File::Close()
{
    // A descriptor is released even when close reports an error; retrying
    // could close another file opened meanwhile.
    const int fd = std::exchange(m_fd, -1);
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

namespace {

// The program file through a descriptor of its folder, for a path longer
// than the system gives out: the folder its start named (the first
// argument, relative to the working folder it started in), taken only once
// the program file itself is found in it.
std::filesystem::path ThroughItsFolder()
{
    static const std::filesystem::path found = []() -> std::filesystem::path {
        std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
        std::string first;
        if (!std::getline(cmdline, first, '\0'))
            return {};
        const std::size_t slash = first.rfind('/');
        if (slash == std::string::npos)
            return {};  // found through PATH: no folder of its own named
        const std::string folder = slash == 0 ? std::string("/") : first.substr(0, slash);
        const std::string name = first.substr(slash + 1);
        const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return {};
        struct stat program {
        }, there{};
        if (::stat("/proc/self/exe", &program) != 0 || ::fstatat(fd, name.c_str(), &there, 0) != 0 ||
            !SameFile(program, there)) {
            (void)::close(fd);
            return {};
        }
        // Held for the program's life: the folder's files are reached through it.
        return std::filesystem::path("/proc/self/fd/" + std::to_string(fd)) / name;
    }();
    return found;
}

constexpr std::string_view kThroughDescriptor = "/proc/self/fd/";

}  // namespace

std::filesystem::path ProgramFile()
{
    int error = 0;
    std::string path = ReadLink("/proc/self/exe", error);
    if (error == ENAMETOOLONG)
        return ThroughItsFolder();
    // Not a path from this process's root (a program outside its chroot).
    if (error || path.empty() || path[0] != '/')
        return {};
    // A program file replaced while it runs (an update) is named with this
    // after its path; its folder is still where it was.
    constexpr std::string_view kDeleted = " (deleted)";
    struct stat program {
    }, named{};
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0 &&
        !(::stat("/proc/self/exe", &program) == 0 && ::stat(path.c_str(), &named) == 0 && SameFile(program, named)))
        path.resize(path.size() - kDeleted.size());
    return path;
}

std::u16string ShownText(const std::filesystem::path::string_type& name)
{
    std::string_view bytes = name;
    std::string folder;
    // A folder reached through its descriptor is shown by its name.
    if (bytes.substr(0, kThroughDescriptor.size()) == kThroughDescriptor) {
        const std::size_t end = std::min(bytes.find('/', kThroughDescriptor.size()), bytes.size());
        int error = 0;
        folder = ReadLink(std::string(bytes.substr(0, end)).c_str(), error);
        if (!error && !folder.empty() && folder[0] == '/') {
            folder += bytes.substr(end);
            bytes = folder;
        }
    }
    // UTF-8, every byte of a sequence that is not one shown as U+FFFD.
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
        const unsigned char lead = byte(i);
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= bytes.size() || (byte(i + k) & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and what lies past U+10FFFF are no text.
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (length == 0 || overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            text += u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(c);
        }
        i += length;
    }
    return text;
}

namespace {

// A mount point as /proc/self/mountinfo writes it: space, tab, line feed
// and backslash as three octal digits after a backslash.
std::string Unescaped(const std::string& field)
{
    const auto octal = [](char d) { return d >= '0' && d <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

bool UnderMount(const std::string& path, const std::string& mount)
{
    if (mount == "/")
        return true;
    return path.compare(0, mount.size(), mount) == 0 && (path.size() == mount.size() || path[mount.size()] == '/');
}

}  // namespace

bool OnNetworkShare(const std::filesystem::path& path)
{
    // The mount the path lies under, by its name: the file system itself is
    // not asked, since a share that does not answer would not answer this.
    std::string name = path.native();
    if (name.substr(0, kThroughDescriptor.size()) == kThroughDescriptor) {
        const std::size_t end = std::min(name.find('/', kThroughDescriptor.size()), name.size());
        int error = 0;
        std::string folder = ReadLink(name.substr(0, end).c_str(), error);
        if (error)
            return false;
        name = folder + name.substr(end);
    }
    static constexpr std::string_view kServed[] = {
        "nfs",
        "nfs4",
        "cifs",
        "smb3",
        "smbfs",
        "9p",
        "afs",
        "ceph",
        "coda",
        "ncpfs",
        "lustre",
        "glusterfs",
        "fuse.sshfs",
        "fuse.rclone",
        "fuse.s3fs",
        "fuse.gvfsd-fuse",
        "fuse.curlftpfs",
        "fuse.davfs",
        "fuse.smbnetfs",
        "fuse.glusterfs",
        "fuse.ceph-fuse",
    };
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line, type;
    std::size_t longest = 0;
    while (std::getline(mounts, line)) {
        // id parent major:minor root mount-point options [optional...] - type source options
        std::istringstream fields(line);
        std::string skip, mountPoint, field;
        fields >> skip >> skip >> skip >> skip >> mountPoint;
        while (fields >> field && field != "-") {
        }
        std::string fsType;
        fields >> fsType;
        mountPoint = Unescaped(mountPoint);
        if (UnderMount(name, mountPoint) && mountPoint.size() >= longest) {
            longest = mountPoint.size();
            type = fsType;
        }
    }
    return std::find(std::begin(kServed), std::end(kServed), type) != std::end(kServed);
}

std::error_code LastError()
{
    return Errno(errno);
}

}  // namespace archive::os
