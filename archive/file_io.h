// C stdio files opened from a filesystem path on every platform, closed by
// their owner.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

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

}  // namespace archive
