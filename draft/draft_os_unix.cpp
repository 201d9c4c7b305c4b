#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "draft/draft_os.h"

namespace draft::os {
namespace {

std::error_code Errno()
{
    return {errno, std::generic_category()};
}

std::error_code WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? Errno() : std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(std::size_t(n));
    }
    return {};
}

}  // namespace

Lock::Lock(std::filesystem::path path) : m_path(std::move(path)) {}

Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // the lock goes with the descriptor
}

std::unique_ptr<Lock> Lock::Take(const std::filesystem::path& path)
{
    std::unique_ptr<Lock> lock(new Lock(path));
    // Close-on-exec: a program the window starts (the report's viewer) must
    // not inherit the lock and keep it past this instance.
    lock->m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock->m_fd < 0)
        return nullptr;
    if (::flock(lock->m_fd, LOCK_EX | LOCK_NB) != 0)
        return nullptr;
    // Its holder may have removed the name just before letting go: a lock
    // on a file no longer at `path` holds nothing.
    struct stat held {
    }, named{};
    if (::fstat(lock->m_fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev)
        return nullptr;
    return lock;
}

void Lock::RemoveAndRelease()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

std::error_code ReplaceWhole(const std::filesystem::path& file, const std::filesystem::path& temp,
                             std::string_view bytes)
{
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Errno();
    std::error_code error = WriteAll(fd, bytes);
    if (!error && ::fsync(fd) != 0)
        error = Errno();
    if (::close(fd) != 0 && !error)
        error = Errno();
    if (!error && ::rename(temp.c_str(), file.c_str()) != 0)
        error = Errno();
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    // The new name itself on the disk: a power cut leaves the old draft or this one.
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Errno();
    if (::fsync(folder) != 0)
        error = Errno();
    ::close(folder);
    return error;
}

std::optional<std::string> ReadSmall(const std::filesystem::path& file, std::size_t limit)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= limit) {
        bytes.emplace();
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || bytes->size() + std::size_t(n) > limit) {
                bytes.reset();
                break;
            }
            if (n == 0)
                break;
            bytes->append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    return bytes;
}

std::error_code MakeFolder(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return Errno();
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return Errno();
    return S_ISDIR(st.st_mode) ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
}

std::filesystem::path StateBase()
{
    // XDG_STATE_HOME counts only as an absolute path, as the desktops read it.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return state;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "state";
    return {};
}

}  // namespace draft::os
