// The draft's side of the operating system, one implementation per system
// (draft_os_unix.cpp, draft_os_win.cpp): a lock file held by one running
// instance and freed by the system however the instance ends, a small file
// replaced whole, read whole, and the user's state folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace draft::os {

class Lock {
public:
    // Holds the lock file `path` (created when missing), without waiting:
    // null while another instance holds it, or when it cannot be made.
    [[nodiscard]] static std::unique_ptr<Lock> Take(const std::filesystem::path& path);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    // Removes the lock file while still holding it, so that nobody takes it
    // in between, then lets it go.
    void RemoveAndRelease();

private:
    explicit Lock(std::filesystem::path path);
    std::filesystem::path m_path;
#ifdef _WIN32
    void* m_handle = reinterpret_cast<void*>(-1);
#else
    int m_fd = -1;
#endif
};

// Writes `bytes` to `temp`, syncs it, and renames it over `file`: whoever
// reads `file` finds the old bytes or the new ones, never a part.
[[nodiscard]] std::error_code ReplaceWhole(const std::filesystem::path& file, const std::filesystem::path& temp,
                                           std::string_view bytes);

// A regular file's bytes, at most `limit` of them; nothing when it is
// missing, longer, or unreadable.
[[nodiscard]] std::optional<std::string> ReadSmall(const std::filesystem::path& file, std::size_t limit);

// Makes `folder` and any missing parent, readable by the user alone.
[[nodiscard]] std::error_code MakeFolder(const std::filesystem::path& folder);

// The base of the user's own state: $XDG_STATE_HOME or ~/.local/state;
// %LOCALAPPDATA%. Empty when the environment names none (or a relative one).
[[nodiscard]] std::filesystem::path StateBase();

}  // namespace draft::os
