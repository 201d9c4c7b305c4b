#include "archive/archive_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>
#ifdef _WIN32
#include <io.h>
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

int SyncToDisk(std::FILE* f)
{
#ifdef _WIN32
    return _commit(_fileno(f));
#else
    return fsync(fileno(f));
#endif
}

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
    FilePtr file = OpenFile(path, "ab+");
    if (!file)
        return fail(FileStatus::Failure::Open, errno);
    std::FILE* f = file.get();

    // A record glued to a torn line would be lost in it: end that line first.
    bool torn = false;
    if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) > 0 && std::fseek(f, -1, SEEK_END) == 0)
        torn = std::fgetc(f) != '\n';
    if (std::fseek(f, 0, SEEK_END) != 0)
        return fail(FileStatus::Failure::Read, errno);

    errno = 0;
    if ((torn && std::fwrite("\r\n", 1, 2, f) != 2) ||
        std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fflush(f) != 0)
        return fail(FileStatus::Failure::Write, errno ? errno : EIO);
    if (SyncToDisk(f) != 0)
        return fail(FileStatus::Failure::Sync, errno);
    if (std::fclose(file.release()) != 0)
        return fail(FileStatus::Failure::Write, errno);
    return FileStatus::Ok();
}

LineFields SplitLine(std::string_view line)
{
    // find() jumps to each separator; the report splits every line of the
    // archive, so this loop is on its hot path.
    LineFields fields{};
    std::size_t start = 0;
    for (std::string_view& field : fields) {
        const std::size_t end = line.find(';', start);
        if (end == std::string_view::npos) {
            field = line.substr(start);
            break;
        }
        field = line.substr(start, end - start);
        start = end + 1;
    }
    return fields;
}

FileStatus ReadArchive(const std::filesystem::path& path,
                       const std::function<void(const LineFields&)>& onLine)
{
    FilePtr file = OpenFile(path, "rb");
    if (!file) {
        const int err = errno;
        if (err != ENOENT)
            return FileStatus{FileStatus::Failure::Open, std::error_code(err, std::generic_category()), path};
        // No archive yet: it has no records. Creating it empty is a courtesy;
        // failing to do so loses nothing.
        OpenFile(path, "ab");
        return FileStatus::Ok();
    }

    const auto emit = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        onLine(SplitLine(line));
    };
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    std::string pending;  // the start of a line that runs past the chunk
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, kChunk, file.get());
        const std::string_view chunk(buffer.data(), got);
        std::size_t start = 0;
        for (std::size_t end; (end = chunk.find('\n', start)) != std::string_view::npos; start = end + 1) {
            if (pending.empty()) {
                emit(chunk.substr(start, end - start));
            } else {
                pending.append(chunk.substr(start, end - start));
                emit(pending);
                pending.clear();
            }
        }
        pending.append(chunk.substr(start));
        if (got < kChunk)
            break;
    }
    if (std::ferror(file.get()))
        return FileStatus{FileStatus::Failure::Read, std::error_code(EIO, std::generic_category()), path};
    return FileStatus::Ok();
}

}  // namespace archive
