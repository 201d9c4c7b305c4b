/*
 * Derives the names of the files kept beside the program from the program's own path.
 * SplitProgramPath yields the folder and base name, ArchivePath builds the archive's path from
 * them, and KeptTailsPath derives the kept tails' path from that. NamedLikeArchive goes the other
 * way and recognises such names without regard to case.
 */
#include "archive/archive_names.h"

#include "archive/os/os.h"
#include "sheet/money.h"

namespace archive {

ProgramPlace SplitProgramPath(const std::filesystem::path& programPath)
{
    // Split in the system's own characters, never converted: a folder's name
    // need not be text.
    using Native = std::filesystem::path::string_type;
    const Native& path = programPath.native();
    std::size_t cut = path.size();
    while (cut > 0 && !os::IsSeparator(static_cast<char16_t>(path[cut - 1])))
        --cut;
    ProgramPlace place;
    place.known = cut > 0;
    // For "/till" the cut is 1, so the folder is empty yet known; FileBeside puts the separator
    // back.
    if (cut > 0)
        place.folder = Native(path, 0, cut - 1);
    const Native fileName(path, cut);
    // A program file here has no extension; its whole name names its archive.
    place.baseName = os::ShownText(fileName.substr(0, fileName.find('.')));
    return place;
}

std::filesystem::path FileBeside(const std::filesystem::path& folder, std::u16string_view name)
{
    // Joined by hand, since the path "/" operator would add no separator after an empty folder and
    // make the result relative.
    std::filesystem::path::string_type joined = folder.native();
    joined += static_cast<std::filesystem::path::value_type>(os::kSeparator);
    joined += std::filesystem::path(name).native();
    return std::filesystem::path(std::move(joined));
}

std::filesystem::path FileBeside(const ProgramPlace& place, std::u16string_view name)
{
    // An unknown place gives an empty path, which AppendLine refuses with an Open failure.
    return place.known ? FileBeside(place.folder, name) : std::filesystem::path();
}

std::filesystem::path ArchivePath(const ProgramPlace& place)
{
    return FileBeside(place, u"Archivio" + place.baseName + u".csv");
}

namespace {

constexpr std::u16string_view kCsv = u".csv", kKeptTails = u"-interrotte";

// The file name without ".csv" in any case; empty when it has none.
std::u16string_view WithoutCsv(std::u16string_view fileName)
{
    // A bare ".csv" counts as having no stem, so KeptTailsPath then takes the whole name.
    if (fileName.size() <= kCsv.size() || !sheet::EqualsNoCase(fileName.substr(fileName.size() - kCsv.size()), kCsv))
        return {};
    return fileName.substr(0, fileName.size() - kCsv.size());
}

}  // namespace

std::filesystem::path KeptTailsPath(const std::filesystem::path& archivePath)
{
    std::filesystem::path kept = archivePath;
    // Held in a variable because `stem` is a view into it.
    const std::u16string name = archivePath.filename().u16string();
    std::u16string_view stem = WithoutCsv(name);
    if (stem.empty())
        stem = name;
    return kept.replace_filename(std::u16string(stem) + std::u16string(kKeptTails) + std::u16string(kCsv));
}

bool NamedLikeArchive(std::u16string_view fileName)
{
    constexpr std::u16string_view kHead = u"Archivio";
    const std::u16string_view stem = WithoutCsv(fileName);
    const std::u16string_view basic = WithoutCsv(kBasicArchiveName);
    // The size is compared first: substr throws when its start lies past the end.
    const bool basicKept =
        stem.size() == basic.size() + kKeptTails.size() && sheet::EqualsNoCase(stem.substr(basic.size()), kKeptTails);
    return (stem.size() >= kHead.size() && sheet::EqualsNoCase(stem.substr(0, kHead.size()), kHead)) ||
           sheet::EqualsNoCase(stem, basic) || (basicKept && sheet::EqualsNoCase(stem.substr(0, basic.size()), basic));
}

}  // namespace archive
