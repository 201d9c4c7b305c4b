// Faults that root cannot be stopped by with permission bits: a read-only
// folder and a small disk that fills up, made with mounts that only this
// test process sees (a mount namespace of its own, taken on first use).
// Where the machine forbids mounting, each call says why and the test skips
// what needs it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace numora_test {

// Moves this thread into a mount namespace of its own, once; the mounts
// made afterwards vanish with the process and never reach the machine.
// Empty when that worked, else why not.
inline const std::string& PrivateMounts()
{
    static const std::string why = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return "this machine forbids a mount namespace (" + std::string(std::strerror(errno)) + ")";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "this machine forbids private mounts (" + std::string(std::strerror(errno)) + ")";
        return std::string();
    }();
    return why;
}

// A mount on a folder, undone when it goes. Each way of mounting returns
// false and leaves the reason in `why` where the machine forbids it.
class Mount {
public:
    Mount() = default;
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount()
    {
        if (!m_target.empty())
            ::umount2(m_target.c_str(), MNT_DETACH);
    }

    // The folder's own content, seen read-only from then on.
    bool ReadOnly(const std::filesystem::path& folder)
    {
        if (!Bind(folder, folder))
            return false;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return Fail("read-only remount");
        return true;
    }

    // `from` seen again at `to`: the same files under another name.
    bool Bind(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        if (!Ready())
            return false;
        if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return Fail("bind mount");
        m_target = to;
        return true;
    }

    // An empty memory disk of `pages` pages of 4 KiB on the folder.
    bool SmallDisk(const std::filesystem::path& folder, int pages)
    {
        if (!Ready())
            return false;
        const std::string options = "size=" + std::to_string(pages * 4) + "k";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return Fail("small memory disk");
        m_target = folder;
        return true;
    }

    std::string why;

private:
    bool Ready()
    {
        why = PrivateMounts();
        return why.empty();
    }
    bool Fail(const char* what)
    {
        why = "this machine forbids a " + std::string(what) + " (" + std::strerror(errno) + ")";
        return false;
    }

    std::filesystem::path m_target;  // what to unmount
};

// Fills the disk that holds `filler` with that file until not one byte more
// fits, the last page too.
inline void FillDisk(const std::filesystem::path& filler)
{
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0)
        ;
    while (::write(fd, "f", 1) == 1)
        ;
    ::close(fd);
}

}  // namespace numora_test
