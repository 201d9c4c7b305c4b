#include <windows.h>

#include <cwchar>

#include "draft/draft_os.h"

namespace draft::os {
namespace {

std::error_code LastError()
{
    return {static_cast<int>(GetLastError()), std::system_category()};
}

}  // namespace

Lock::Lock(std::filesystem::path path) : m_path(std::move(path)) {}

Lock::~Lock()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);  // the system closes it too when the process ends, however
}

std::unique_ptr<Lock> Lock::Take(const std::filesystem::path& path)
{
    std::unique_ptr<Lock> lock(new Lock(path));
    // Shared with nobody: another instance's open fails while this one
    // lives. Deleting is shared, so that its holder can remove it at a
    // closing while it still holds it. Not inherited by programs started.
    lock->m_handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock->m_handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return lock;
}

void Lock::RemoveAndRelease()
{
    if (m_handle == INVALID_HANDLE_VALUE)
        return;
    DeleteFileW(m_path.c_str());  // gone once the handle closes; nobody can open it meanwhile
    CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

std::error_code ReplaceWhole(const std::filesystem::path& file, const std::filesystem::path& temp,
                             std::string_view bytes)
{
    const HANDLE handle =
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    std::error_code error;
    while (!bytes.empty() && !error) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
            error = LastError();
        bytes.remove_prefix(written);
    }
    if (!error && !FlushFileBuffers(handle))
        error = LastError();
    if (!CloseHandle(handle) && !error)
        error = LastError();
    // Write-through: the rename itself is on the disk when it returns.
    if (!error && !MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = LastError();
    if (error)
        DeleteFileW(temp.c_str());
    return error;
}

std::optional<std::string> ReadSmall(const std::filesystem::path& file, std::size_t limit)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> bytes;
    LARGE_INTEGER size{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) &&
        static_cast<unsigned long long>(size.QuadPart) <= limit) {
        bytes.emplace();
        char buffer[8192];
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr) || bytes->size() + n > limit) {
                bytes.reset();
                break;
            }
            if (n == 0)
                break;
            bytes->append(buffer, n);
        }
    }
    CloseHandle(handle);
    return bytes;
}

std::error_code MakeFolder(const std::filesystem::path& folder)
{
    // %LOCALAPPDATA% is the user's alone already; what is made in it inherits that.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return error;
    return std::filesystem::is_directory(folder, error) ? std::error_code()
                                                        : std::make_error_code(std::errc::not_a_directory);
}

std::filesystem::path StateBase()
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0')
        return {};
    const std::filesystem::path base(local);
    return base.is_absolute() ? base : std::filesystem::path();
}

}  // namespace draft::os
