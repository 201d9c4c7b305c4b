#include "archive/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

#include "archive/file_io.h"

namespace archive {
namespace {

#ifdef _WIN32
constexpr char16_t kSeparator = u'\\';
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
#else
constexpr char16_t kSeparator = u'/';
bool IsSeparator(char16_t c) { return c == u'/'; }
#endif

#ifdef _WIN32
using Offset = __int64;
int OpenForAppend(const std::filesystem::path& path)
{
    int fd = -1;
    _wsopen_s(&fd, path.c_str(), _O_RDWR | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
              _S_IREAD | _S_IWRITE);
    return fd;
}
Offset SeekEnd(int fd) { return _lseeki64(fd, 0, SEEK_END); }
Offset SeekTo(int fd, Offset at) { return _lseeki64(fd, at, SEEK_SET); }
int ReadSome(int fd, char* to, unsigned n) { return _read(fd, to, n); }
long long WriteSome(int fd, const char* from, std::size_t n)
{
    return _write(fd, from, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
int CutTo(int fd, Offset size) { return _chsize_s(fd, size) == 0 ? 0 : -1; }
int SyncToDisk(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
#else
using Offset = off_t;
int OpenForAppend(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}
Offset SeekEnd(int fd) { return ::lseek(fd, 0, SEEK_END); }
Offset SeekTo(int fd, Offset at) { return ::lseek(fd, at, SEEK_SET); }
ssize_t ReadSome(int fd, char* to, std::size_t n) { return ::read(fd, to, n); }
ssize_t WriteSome(int fd, const char* from, std::size_t n) { return ::write(fd, from, n); }
int CutTo(int fd, Offset size) { return ::ftruncate(fd, size); }
int SyncToDisk(int fd) { return ::fsync(fd); }
int CloseFile(int fd) { return ::close(fd); }
#endif

// A file descriptor closed by its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            (void)CloseFile(fd_);
    }
    explicit operator bool() const { return fd_ >= 0; }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

ProgramPlace SplitProgramPath(std::u16string_view programPath)
{
    std::size_t cut = programPath.size();
    while (cut > 0 && !IsSeparator(programPath[cut - 1]))
        --cut;
    ProgramPlace place;
    if (cut > 0)
        place.folder = programPath.substr(0, cut - 1);
    const std::u16string_view fileName = programPath.substr(cut);
    // A program file here has no extension; its whole name names its archive.
    place.baseName = fileName.substr(0, fileName.find(u'.'));
    return place;
}

std::filesystem::path FileBeside(std::u16string_view folder, std::u16string_view name)
{
    std::u16string joined(folder);
    joined += kSeparator;
    joined += name;
    return std::filesystem::path(joined);
}

std::filesystem::path ArchivePath(const ProgramPlace& place)
{
    return FileBeside(place.folder, u"Archivio" + place.baseName + u".csv");
}

FileStatus AppendLine(const std::filesystem::path& path, std::string_view line)
{
    const auto fail = [&](FileStatus::Failure failure, int err) {
        return FileStatus{failure, std::error_code(err, std::generic_category()), path};
    };
    // Plain descriptors, not stdio: a stream that failed would try its
    // buffered bytes again when closed, after the rollback below.
    Descriptor file(OpenForAppend(path));
    if (!file)
        return fail(FileStatus::Failure::Open, errno);
    const int fd = file.get();

    // A record glued to a torn line would be lost in it: end that line first.
    const Offset before = SeekEnd(fd);
    if (before < 0)
        return fail(FileStatus::Failure::Read, errno);
    char last = '\n';
    errno = 0;
    if (before > 0 && (SeekTo(fd, before - 1) < 0 || ReadSome(fd, &last, 1) != 1))
        return fail(FileStatus::Failure::Read, errno ? errno : EIO);
    std::string bytes;
    bytes.reserve(line.size() + 2);
    if (last != '\n')
        bytes += "\r\n";
    bytes += line;

    // A record is on disk whole or not at all: whatever part of it went in
    // before a failure is cut off again, so a later try cannot leave a
    // fragment, or the same record twice, in the archive.
    const auto rollBack = [&](FileStatus::Failure failure, int err) {
        (void)CutTo(fd, before);
        return fail(failure, err);
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const auto wrote = WriteSome(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return rollBack(FileStatus::Failure::Write, wrote < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(wrote);
    }
    if (SyncToDisk(fd) != 0)
        return rollBack(FileStatus::Failure::Sync, errno);
    // Once synced the record is kept; closing can add nothing to that.
    return FileStatus::Ok();
}

}  // namespace archive
