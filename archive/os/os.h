// The archive's side of the operating system, one small contract with one
// implementation per system (os_unix.cpp, os_win.cpp): regular files opened,
// read, written, synced, cut back and held against the other instances that
// share them, paths split and resolved. Nothing else in archive/ opens a
// file. It never waits: a file another holds is refused as busy at once,
// and archive/file_wait.h decides how long to try again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace archive::os {

// The separator a path is joined with, and the ones it is split at: "/"
// on every system, "\" too on Windows.
#ifdef _WIN32
inline constexpr char16_t kSeparator = u'\\';
#else
inline constexpr char16_t kSeparator = u'/';
#endif
constexpr bool IsSeparator(char16_t c)
{
    return c == u'/' || c == kSeparator;
}

using Offset = std::int64_t;

class File {
public:
    enum class Mode {
        // An existing file, read. Others may read it meanwhile, none may
        // write: a reader never sees half a record.
        Read,
        // Read and written at its end, created when missing (through a link
        // to a file not made yet, too); held alone, so the end found stays
        // the end until this file is closed. Others that do not ask to hold
        // it (a viewer) may still read.
        Append,
        // An existing file held alone, against readers too, while it is
        // moved or deleted by name.
        Remove,
        // Created when missing (through a link to a file not made yet, too),
        // or opened as it stands, never emptied here: CutTo(0) does that
        // once the file is known to be no archive. Written. Not held.
        Create,
    };

    // Opens `path` once, without waiting for anything: device_or_resource_busy
    // while another holds it, or when it lost its name before it could be
    // held (moved or deleted meanwhile: the name's file may be a new one).
    // Only a regular file is opened; a folder in its place is is_a_directory,
    // anything else (a FIFO, a device, a socket) invalid_seek, found without
    // ever blocking on it. Only an Append file is asked what disk it lies
    // on: no other is ever cut.
    static File Open(const std::filesystem::path& path, Mode mode, std::error_code& error);

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    [[nodiscard]] bool isOpen() const;
    // Whether the end this instance sees is the file's end, and stays so
    // while it is open: held against the others, on a disk of this computer.
    // Not where the folder keeps no locks (NFS without its lock service, an
    // SMB mount without byte-range locks): the file is used all the same,
    // but its end may be another instance's. Through a network or FUSE
    // folder another computer's record may already lie past the end seen
    // here (and its lock hold only there), so such a file is never cut.
    [[nodiscard]] bool ownsEnd() const { return m_held && m_local; }

    // Up to `size` bytes from the current place: how many came, 0 at the
    // end; on failure 0 with `error` set.
    [[nodiscard]] std::size_t Read(char* to, std::size_t size, std::error_code& error) const;
    // Up to `size` bytes from `at`, fewer only at the end: how many came;
    // on failure 0 with `error` set. May move the current place.
    [[nodiscard]] std::size_t ReadAt(Offset at, char* to, std::size_t size, std::error_code& error) const;
    // All of `bytes` at the current place, or at the end for Append.
    [[nodiscard]] std::error_code Write(std::string_view bytes) const;
    [[nodiscard]] std::error_code Size(Offset& size) const;
    // The file's data on the disk itself.
    [[nodiscard]] std::error_code Sync() const;
    // Cuts the file back to `size` bytes.
    [[nodiscard]] std::error_code CutTo(Offset size) const;
    // Whether `path` names this very file, links followed: false when it
    // names none.
    [[nodiscard]] bool IsNamed(const std::filesystem::path& path) const;
    // The name this file has in its folder as the file system keeps it,
    // however it was opened (through a link, "..", another case of its
    // letters, a short 8.3 name), asked of the open file; empty when the
    // system cannot tell.
    [[nodiscard]] std::u16string Name() const;
    // Closes it now and says whether that failed (it can, for data still on
    // its way); the file is closed either way.
    [[nodiscard]] std::error_code Close();

private:
#ifdef _WIN32
    void* m_handle = reinterpret_cast<void*>(-1);  // INVALID_HANDLE_VALUE
    bool m_append = false;                         // every write goes to the end
#else
    int m_fd = -1;
#endif
    bool m_held = false;
    bool m_local = false;
};

// Makes the name of a file created durable: the folder holding it is synced
// where the system keeps folders apart from their files' data.
[[nodiscard]] std::error_code SyncFolderOf(const std::filesystem::path& path);

// The running program's file as the system names it, in its own
// characters, never converted to text on the way: /proc/self/exe on Linux,
// GetModuleFileNameW on Windows, with a buffer as long as the path is. Where
// the whole path is longer than the system takes (over 4096 bytes on
// Linux), a name through a descriptor of its folder held open for the
// program's life (/proc/self/fd/<n>/Numora), once the program file is known
// to be in it. Empty when the system cannot tell.
[[nodiscard]] std::filesystem::path ProgramFile();

// A path or name in the system's own characters as text to show: bytes
// that are not UTF-8 (on Windows, halves of a character) each become U+FFFD,
// so a name that is not text still shows, and never as an empty one. A path
// through a folder's descriptor shows the folder's name, where it has one
// the system can give.
[[nodiscard]] std::u16string ShownText(const std::filesystem::path::string_type& name);

// Whether `path` is known to lie on a network share: a file system served
// by another computer (NFS, SMB, sshfs, ...), or on Windows a UNC path or a
// drive letter mapped to one. Asked without touching the folder itself, so
// it answers while the share does not.
[[nodiscard]] bool OnNetworkShare(const std::filesystem::path& path);

#ifdef _WIN32
// `path` as Windows takes it at any length: longer than MAX_PATH allows, the
// full path in the "\\?\" form ("\\?\UNC\server\share\..." for a
// share); otherwise as it is.
[[nodiscard]] std::wstring LongForm(const std::filesystem::path& path);
#endif

// The system's words for the last failure, as the portable codes the window
// has words for.
[[nodiscard]] std::error_code LastError();
#ifdef _WIN32
// A Win32 error code (a DWORD) in those terms.
[[nodiscard]] std::error_code Win32Error(unsigned long error);
#endif

}  // namespace archive::os
