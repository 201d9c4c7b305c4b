// C stdio files opened from a filesystem path on every platform, closed by
// their owner; on Windows, its errors in the terms the window uses.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

namespace archive {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen on a path; null with errno set when the file cannot be opened.
inline FilePtr OpenFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    wchar_t wmode[8] = {};
    for (int i = 0; mode[i] && i < 7; ++i)
        wmode[i] = wchar_t(mode[i]);
    return FilePtr(_wfopen(path.c_str(), wmode));
#else
    return FilePtr(std::fopen(path.c_str(), mode));
#endif
}

#ifdef _WIN32
// A Win32 error as the portable code the window has words for, where there is
// one (the same faults read the same on every platform); any other keeps the
// system's own code and text.
inline std::error_code Win32Error(DWORD error)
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

// The calling thread's last Win32 error; read it on the line that failed.
inline std::error_code LastError()
{
    return Win32Error(GetLastError());
}
#endif

}  // namespace archive
