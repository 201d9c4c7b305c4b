#include "archive/archive_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "archive/file_io.h"
#include "archive/unique_handle.h"

namespace archive {
namespace {

#ifdef _WIN32
constexpr char16_t kSeparator = u'\\';
bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}
#else
constexpr char16_t kSeparator = u'/';
bool IsSeparator(char16_t c)
{
    return c == u'/';
}
#endif

// The archive opened for one append: the end found, the last byte read, the
// line written, synced, or cut back. Every call returns what failed, taken
// on the failing line.
#ifdef _WIN32
using Offset = LONGLONG;

class AppendFile {
public:
    explicit AppendFile(const std::filesystem::path& path)
        // Read, to find a torn last line; write, to cut back a failed record.
        // Others may read meanwhile but not write: the end found below stays
        // the end until the record is on disk.
        : file_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
          openError_(file_ ? std::error_code() : OpenError(path))
    {
    }

    [[nodiscard]] std::error_code openError() const { return openError_; }
    [[nodiscard]] std::error_code Size(Offset& size) const
    {
        LARGE_INTEGER s{};
        if (!GetFileSizeEx(file_.get(), &s))
            return LastError();
        size = s.QuadPart;
        return {};
    }
    [[nodiscard]] std::error_code ReadByteAt(Offset at, char& byte) const
    {
        DWORD got = 0;
        if (!Seek(at) || !ReadFile(file_.get(), &byte, 1, &got, nullptr))
            return LastError();
        return got == 1 ? std::error_code() : std::make_error_code(std::errc::io_error);
    }
    [[nodiscard]] std::error_code WriteAtEnd(std::string_view bytes) const
    {
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(file_.get(), zero, nullptr, FILE_END))
            return LastError();
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD wrote = 0;
            if (!WriteFile(file_.get(), bytes.data(), chunk, &wrote, nullptr))
                return LastError();
            if (wrote == 0)
                return std::make_error_code(std::errc::no_space_on_device);
            bytes.remove_prefix(wrote);
        }
        return {};
    }
    [[nodiscard]] std::error_code Sync() const
    {
        return FlushFileBuffers(file_.get()) ? std::error_code() : LastError();
    }
    [[nodiscard]] std::error_code CutTo(Offset size) const
    {
        return Seek(size) && SetEndOfFile(file_.get()) ? std::error_code() : LastError();
    }

private:
    // Windows refuses a folder in the archive's place as access denied;
    // say what stands there, as on any other system.
    static std::error_code OpenError(const std::filesystem::path& path)
    {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::make_error_code(std::errc::is_a_directory);
        return Win32Error(error);
    }

    bool Seek(Offset at) const
    {
        LARGE_INTEGER to{};
        to.QuadPart = at;
        return SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN) != 0;
    }

    unique_hfile file_;
    std::error_code openError_;
};
#else
using Offset = off_t;

class AppendFile {
public:
    explicit AppendFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666)),
          openError_(fd_ < 0 ? Errno() : std::error_code())
    {
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile()
    {
        if (fd_ >= 0)
            (void)::close(fd_);
    }

    [[nodiscard]] std::error_code openError() const { return openError_; }
    [[nodiscard]] std::error_code Size(Offset& size) const
    {
        size = ::lseek(fd_, 0, SEEK_END);
        return size < 0 ? Errno() : std::error_code();
    }
    [[nodiscard]] std::error_code ReadByteAt(Offset at, char& byte) const
    {
        errno = 0;
        if (::lseek(fd_, at, SEEK_SET) < 0 || ::read(fd_, &byte, 1) != 1)
            return errno ? Errno() : std::make_error_code(std::errc::io_error);
        return {};
    }
    // O_APPEND puts every write at the end, wherever the offset was left.
    [[nodiscard]] std::error_code WriteAtEnd(std::string_view bytes) const
    {
        while (!bytes.empty()) {
            const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0)
                return Errno();
            if (wrote == 0)
                return std::make_error_code(std::errc::no_space_on_device);
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        }
        return {};
    }
    [[nodiscard]] std::error_code Sync() const { return ::fsync(fd_) == 0 ? std::error_code() : Errno(); }
    [[nodiscard]] std::error_code CutTo(Offset size) const
    {
        return ::ftruncate(fd_, size) == 0 ? std::error_code() : Errno();
    }

private:
    static std::error_code Errno() { return {errno, std::generic_category()}; }

    int fd_;
    std::error_code openError_;
};
#endif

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
    const auto fail = [&](FileStatus::Failure failure, std::error_code error) {
        return FileStatus{failure, error, path};
    };
    // Plain descriptors and handles, not stdio: a stream that failed would
    // try its buffered bytes again when closed, after the rollback below.
    const AppendFile file(path);
    if (const std::error_code error = file.openError())
        return fail(FileStatus::Failure::Open, error);

    // A record glued to a torn line would be lost in it: end that line first.
    Offset before = 0;
    if (const std::error_code error = file.Size(before))
        return fail(FileStatus::Failure::Read, error);
    char last = '\n';
    if (before > 0) {
        if (const std::error_code error = file.ReadByteAt(before - 1, last))
            return fail(FileStatus::Failure::Read, error);
    }
    std::string bytes;
    bytes.reserve(line.size() + 2);
    if (last != '\n')
        bytes += "\r\n";
    bytes += line;

    // A record is on disk whole or not at all: whatever part of it went in
    // before a failure is cut off again, so a later try cannot leave a
    // fragment, or the same record twice, in the archive.
    const auto rollBack = [&](FileStatus::Failure failure, std::error_code error) {
        FileStatus status = fail(failure, error);
        status.torn = static_cast<bool>(file.CutTo(before));
        return status;
    };
    if (const std::error_code error = file.WriteAtEnd(bytes))
        return rollBack(FileStatus::Failure::Write, error);
    if (const std::error_code error = file.Sync())
        return rollBack(FileStatus::Failure::Sync, error);
    // Once synced the record is kept; closing can add nothing to that.
    return FileStatus::Ok();
}

}  // namespace archive
