// The file contract on Windows.
//
// An archive is held by the share mode it is opened with: appending lets
// others only read it, reading lets others only read it too, removing lets
// no one in, so a second instance (on this computer or another one through
// a shared folder) is refused by the system itself until the first has
// closed it, and waits for that.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "archive/os/os.h"

namespace archive::os {
namespace {

HANDLE Handle(void* h)
{
    return static_cast<HANDLE>(h);
}

struct Access {
    DWORD access, share, disposition;
};

Access AccessFor(File::Mode mode)
{
    switch (mode) {
    case File::Mode::Read: return {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING};
    // Read, to find a torn last line; write, to cut back a failed record.
    case File::Mode::Append: return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS};
    // No one else in, not even a report's reading; the deletion itself
    // needs the name free to move.
    case File::Mode::Remove: return {GENERIC_READ, FILE_SHARE_DELETE, OPEN_EXISTING};
    case File::Mode::Create:
        return {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS};
    }
    return {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING};
}

// Windows refuses a folder in a file's place as access denied; say what
// stands there, as on any other system.
std::error_code OpenError(const std::filesystem::path& path, DWORD error)
{
    const DWORD attributes = GetFileAttributesW(LongForm(path).c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::make_error_code(std::errc::is_a_directory);
    return Win32Error(error);
}

bool Seek(HANDLE file, Offset at, DWORD from)
{
    LARGE_INTEGER to{};
    to.QuadPart = at;
    return SetFilePointerEx(file, to, nullptr, from) != 0;
}

// The full path of `path` however long; empty when the system cannot make one.
std::wstring FullPath(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0)
            return {};
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

// The drive letter's root a full path lies on ("C:\"), with or without
// the "\\?\" form; empty for a share reached by its name, or a device.
std::wstring DriveRoot(std::wstring_view name)
{
    if (name.substr(0, 4) == L"\\\\?\\" || name.substr(0, 4) == L"\\\\.\\")
        name.remove_prefix(4);
    if (name.size() < 2 || name[1] != L':')
        return {};
    return {name[0], L':', L'\\'};
}

bool ByShareName(std::wstring_view name)
{
    return (name.substr(0, 2) == L"\\\\" && name.substr(0, 4) != L"\\\\?\\" && name.substr(0, 4) != L"\\\\.\\") ||
           name.substr(0, 8) == L"\\\\?\\UNC\\";
}

// Whether `path` lies on a disk of this computer: not a share reached by
// its name ("\\server\share", "\\?\UNC\..."), nor a drive letter
// mapped to one.
bool OnLocalDisk(const std::filesystem::path& path)
{
    const std::wstring full = FullPath(path.native());
    const std::wstring root = DriveRoot(full);
    return !root.empty() && GetDriveTypeW(root.c_str()) != DRIVE_REMOTE;
}

// The path of an open file on its volume ("\Cassa\ArchivioNumora.csv"),
// as the file system keeps its names; empty when it cannot be had.
std::wstring NameOnVolume(HANDLE file)
{
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 65536);
    if (!GetFileInformationByHandleEx(file, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size())))
        return {};
    const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
}

// The most one call reads or writes.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

}  // namespace

File File::Open(const std::filesystem::path& path, Mode mode, std::error_code& error)
{
    error.clear();
    const Access a = AccessFor(mode);
    File file;
    file.m_handle =
        CreateFileW(LongForm(path).c_str(), a.access, a.share, nullptr, a.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!file.isOpen()) {
        error = OpenError(path, GetLastError());
        return {};
    }
    // A pipe, a console or a device opened by its name is no file to keep
    // records in.
    if (GetFileType(Handle(file.m_handle)) != FILE_TYPE_DISK) {
        error = std::make_error_code(std::errc::invalid_seek);
        return {};
    }
    file.m_held = mode != Mode::Create;  // the share mode holds it on every file system
    file.m_local = mode == Mode::Append && OnLocalDisk(path);
    file.m_append = mode == Mode::Append;
    return file;
}

File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)),
      m_append(std::exchange(other.m_append, false)),
      m_held(std::exchange(other.m_held, false)),
      m_local(std::exchange(other.m_local, false))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (isOpen())
            CloseHandle(Handle(m_handle));
        m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        m_held = std::exchange(other.m_held, false);
        m_local = std::exchange(other.m_local, false);
        m_append = std::exchange(other.m_append, false);
    }
    return *this;
}

File::~File()
{
    if (isOpen())
        CloseHandle(Handle(m_handle));
}

bool File::isOpen() const
{
    return Handle(m_handle) != INVALID_HANDLE_VALUE;
}

std::size_t File::Read(char* to, std::size_t size, std::error_code& error) const
{
    DWORD got = 0;
    if (!ReadFile(Handle(m_handle), to, static_cast<DWORD>(std::min(size, kMostPerCall)), &got, nullptr)) {
        error = LastError();
        return 0;
    }
    return got;
}

std::size_t File::ReadAt(Offset at, char* to, std::size_t size, std::error_code& error) const
{
    if (!Seek(Handle(m_handle), at, FILE_BEGIN)) {
        error = LastError();
        return 0;
    }
    std::size_t got = 0;
    while (got < size) {
        DWORD n = 0;
        if (!ReadFile(Handle(m_handle), to + got, static_cast<DWORD>(std::min(size - got, kMostPerCall)), &n,
                      nullptr)) {
            error = LastError();
            return 0;
        }
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

std::error_code File::Write(std::string_view bytes) const
{
    // Appended at the end, wherever reading left the current place.
    if (m_append && !Seek(Handle(m_handle), 0, FILE_END))
        return LastError();
    while (!bytes.empty()) {
        DWORD wrote = 0;
        if (!WriteFile(Handle(m_handle), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMostPerCall)), &wrote,
                       nullptr))
            return LastError();
        if (wrote == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        bytes.remove_prefix(wrote);
    }
    return {};
}

std::error_code File::Size(Offset& size) const
{
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(Handle(m_handle), &s))
        return LastError();
    size = s.QuadPart;
    return {};
}

std::error_code File::Sync() const
{
    return FlushFileBuffers(Handle(m_handle)) ? std::error_code() : LastError();
}

std::error_code File::CutTo(Offset size) const
{
    return Seek(Handle(m_handle), size, FILE_BEGIN) && SetEndOfFile(Handle(m_handle)) ? std::error_code() : LastError();
}

std::error_code File::Close()
{
    return CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)) ? std::error_code() : LastError();
}

std::error_code SyncFolderOf(const std::filesystem::path&)
{
    // NTFS logs a new name with the file's own metadata, which the file's
    // flush writes.
    return {};
}

bool File::IsNamed(const std::filesystem::path& path) const
{
    // Asked of the file the name leads to, opened for nothing but that, so
    // another's hold does not stand in the way.
    const HANDLE named = CreateFileW(LongForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    const bool same = GetFileInformationByHandle(Handle(m_handle), &a) && GetFileInformationByHandle(named, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                      a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

std::u16string File::Name() const
{
    // The name the file system keeps, reached through the file itself: links,
    // "..", the letters' case and 8.3 names all lead to it.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(Handle(m_handle), name.data(), static_cast<DWORD>(name.size()),
                                                  FILE_NAME_NORMALIZED);
        if (n > 0 && n < name.size()) {
            name.resize(n);
            break;
        }
        // Too short a buffer: Windows says how long one must be, Wine only
        // that it is too short (and for a path longer than MAX_PATH it
        // always is: then the file's name on its volume is asked instead).
        const DWORD why = GetLastError();
        if ((n == 0 && why != ERROR_MORE_DATA && why != ERROR_NOT_ENOUGH_MEMORY) || name.size() >= 32768) {
            name = NameOnVolume(Handle(m_handle));
            break;
        }
        name.resize(n > name.size() ? n : name.size() * 2);
    }
    const std::size_t slash = name.find_last_of(L"\\/");
    return ShownText(slash == std::wstring::npos ? name : name.substr(slash + 1));
}

std::filesystem::path ProgramFile()
{
    // As long as the path is: a buffer too short is filled to its end,
    // and a longer one is tried.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768)
            return {};  // longer than Windows makes any path
        path.resize(path.size() * 2);
    }
}

std::u16string ShownText(const std::filesystem::path::string_type& name)
{
    // Names are UTF-16 here; only half of a character on its own is no text.
    std::u16string text(name.begin(), name.end());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            text[i] = u'\uFFFD';
    }
    return text;
}

bool OnNetworkShare(const std::filesystem::path& path)
{
    // By the name alone, and the drive letter's kind, which Windows keeps
    // without asking the share.
    const std::wstring full = FullPath(path.native());
    if (ByShareName(full))
        return true;
    const std::wstring root = DriveRoot(full);
    return !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

std::wstring LongForm(const std::filesystem::path& path)
{
    // CreateDirectoryW's limit, the lowest of them: below it every call
    // takes the path as it is.
    const std::wstring& name = path.native();
    if (name.size() < MAX_PATH - 12 || name.substr(0, 4) == L"\\\\?\\" || name.substr(0, 4) == L"\\\\.\\")
        return name;
    // The "\\?\" form is taken as it stands, not normalised: it gets the
    // full path, with no "/", "." or "..".
    const std::wstring full = FullPath(name);
    if (full.empty() || full.substr(0, 4) == L"\\\\?\\" || full.substr(0, 4) == L"\\\\.\\")
        return full.empty() ? name : full;
    if (full.substr(0, 2) == L"\\\\")
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::error_code Win32Error(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_DIRECTORY: return std::make_error_code(std::errc::not_a_directory);
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    // Another program holds the file open without sharing it.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return std::make_error_code(std::errc::device_or_resource_busy);
    case ERROR_WRITE_PROTECT: return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_NOT_READY: return std::make_error_code(std::errc::io_error);
    default: return {static_cast<int>(error), std::system_category()};
    }
}

std::error_code LastError()
{
    return Win32Error(GetLastError());
}

}  // namespace archive::os
