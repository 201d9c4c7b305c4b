#include "archive/archive_file.h"

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_lines.h"
#include "tests/test_files.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using numora_test::Bytes;
using numora_test::ReadBytes;
using numora_test::TempDir;
using numora_test::WriteBytes;

using Fields = std::array<std::string, 8>;

Fields Copy(const LineFields& fields)
{
    Fields out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out[i] = std::string(fields[i]);
    return out;
}

// Every line the reader hands over, its fields copied out of its buffer.
std::vector<Fields> ReadAll(const fs::path& path, FileStatus* status = nullptr)
{
    std::vector<Fields> lines;
    const FileStatus st = ReadArchive(path, [&](const LineFields& fields) { lines.push_back(Copy(fields)); });
    if (status != nullptr)
        *status = st;
    else
        EXPECT_TRUE(st.ok()) << st.error.message();
    return lines;
}

// ---------------------------------------------------------------------------
// Where the archive lies

struct ProgramPathCase {
    std::u16string programPath;
    std::u16string folder;
    std::u16string baseName;
};

TEST(SplitProgramPathTest, FolderAndBaseName)
{
    const ProgramPathCase cases[] = {
        {u"/opt/till/Numora", u"/opt/till", u"Numora"},
        {u"/opt/till/Conta.derav", u"/opt/till", u"Conta"},
        // The base name ends at the first dot of the file name, not of the path.
        {u"/opt/till/Conta.derav.bin", u"/opt/till", u"Conta"},
        {u"/opt/till.d/Numora", u"/opt/till.d", u"Numora"},
        {u"/opt/till/.hidden", u"/opt/till", u""},
        // No separator: no folder.
        {u"Numora", u"", u"Numora"},
        {u"Conta.derav", u"", u"Conta"},
        {u"/Numora", u"", u"Numora"},
        {u"", u"", u""},
        // Names outside ASCII are kept as they are.
        {u"/home/caff\u00e8/Cassa\u20ac", u"/home/caff\u00e8", u"Cassa\u20ac"},
    };
    for (const ProgramPathCase& c : cases) {
        const ProgramPlace place = SplitProgramPath(c.programPath);
        EXPECT_EQ(place.folder, c.folder) << fs::path(c.programPath);
        EXPECT_EQ(place.baseName, c.baseName) << fs::path(c.programPath);
    }
}

#ifndef _WIN32
// The folder is split in the system's own bytes, never converted: a name
// that is not text is the folder all the same. Where no folder is named
// (the system could not tell, or a bare name) nothing lies beside the
// program, never a file at the disk's root; a program at the root is known.
TEST(SplitProgramPathTest, FoldersThatAreNotTextAndFoldersNotKnown)
{
    const ProgramPlace latin = SplitProgramPath(fs::path("/home/caff\xE8/Numor\xE0"));
    EXPECT_TRUE(latin.known);
    EXPECT_EQ(latin.folder.native(), "/home/caff\xE8");
    EXPECT_EQ(latin.baseName, u"Numor\uFFFD");
    EXPECT_EQ(ArchivePath(latin).native(), "/home/caff\xE8/ArchivioNumor\xEF\xBF\xBD.csv");
    EXPECT_EQ(FileBeside(latin, u"DirididuDuzer.csv").native(), "/home/caff\xE8/DirididuDuzer.csv");
    for (const char* unknown : {"", "Numora"}) {
        EXPECT_FALSE(SplitProgramPath(unknown).known) << unknown;
        EXPECT_EQ(ArchivePath(SplitProgramPath(unknown)), fs::path()) << unknown;
        EXPECT_EQ(FileBeside(SplitProgramPath(unknown), u"DirididuDuzer.csv"), fs::path()) << unknown;
    }
    EXPECT_EQ(ArchivePath(SplitProgramPath("/Numora")), fs::path("/ArchivioNumora.csv"));
}
#endif

// The three programs share a folder, so a report must know every edition's
// archive by its name.
TEST(NamedLikeArchiveTest, EveryEditionsArchiveInAnyCase)
{
    const std::pair<std::u16string_view, bool> cases[] = {
        {u"ArchivioNumora.csv", true},
        {u"ArchivioOrvanta.csv", true},
        {u"DirididuDuzer.csv", true},
        {u"archivioorvanta.CSV", true},
        {u"DIRIDIDUDUZER.CSV", true},
        {u"ArchivioConta.csv", true},  // a program renamed Conta
        {u"Archivio.csv", true},       // a program whose name starts with its dot
        {u"Archivio caff\u00e8.csv", true},
        // Where each keeps the beginnings of records a power cut left.
        {u"ArchivioNumora-interrotte.csv", true},
        {u"dirididuduzer-INTERROTTE.csv", true},
        // Not an archive's name.
        {u"ArchivioNumora.csv.bak", false},
        {u"ArchivioNumora.html", false},
        {u"Numora_2021_03_21.csv", false},
        {u"MioArchivioNumora.csv", false},
        {u"DirididuDuzer.csv.txt", false},
        {u"DirididuDuzer-altro.csv", false},
        {u"Archivio", false},
        {u".csv", false},
        {u"", false},
    };
    for (const auto& [name, archive] : cases)
        EXPECT_EQ(NamedLikeArchive(name), archive) << fs::path(name);
}

TEST(ArchivePathTest, ArchivioBaseNameCsvBesideTheProgram)
{
    EXPECT_EQ(KeptTailsPath(FileBeside(u"/opt/till", u"ArchivioNumora.csv")),
              fs::path("/opt/till/ArchivioNumora-interrotte.csv"));
    EXPECT_EQ(KeptTailsPath(FileBeside(u"/opt/till", u"DirididuDuzer.csv")),
              fs::path("/opt/till/DirididuDuzer-interrotte.csv"));
    EXPECT_EQ(ArchivePath(SplitProgramPath(u"/opt/till/Numora")), fs::path("/opt/till/ArchivioNumora.csv"));
    EXPECT_EQ(ArchivePath(SplitProgramPath(u"/opt/till/Orvanta")), fs::path("/opt/till/ArchivioOrvanta.csv"));
    EXPECT_EQ(ArchivePath(SplitProgramPath(u"/opt/till/Conta.derav")), fs::path("/opt/till/ArchivioConta.csv"));
    EXPECT_EQ(FileBeside(u"/opt/till", u"DirididuDuzer.csv"), fs::path("/opt/till/DirididuDuzer.csv"));
}

// ---------------------------------------------------------------------------
// Appending

struct AppendCase {
    const char* what;
    std::string before;  // file content; "<missing>" for no file
    std::string after;
    std::string kept = "<missing>";  // the kept tails afterwards
};

TEST(AppendLineTest, AppendsACompleteLine)
{
    const std::string line = "21/03/2021;09:05;;;;;5,00;x;\r\n";
    const std::string older = "20/03/2021;18:30;;;;;1.234,50;chiusura;";
    const std::string zeros33(33, '\0'), zeros4k(4096, '\0');
    const AppendCase cases[] = {
        {"missing file is created", "<missing>", line},
        {"empty file", "", line},
        {"after a complete line", "a;\r\n", "a;\r\n" + line},
        {"after a line ended by LF alone", "a;\n", "a;\n" + line},
        // What a power cut leaves after the last line end. Zero bytes, where
        // a new length reached the disk before its data, are no data.
        {"after zero bytes", older + "\r\n" + zeros33, older + "\r\n" + line},
        {"after a page of zero bytes", older + "\r\n" + zeros4k, older + "\r\n" + line},
        {"after zero bytes alone", zeros4k, line},
        // A record's beginning, fewer fields than a record: kept aside byte
        // for byte, out of the archive and its report.
        {"after a record's beginning", older + "\r\n17/12/2026;10:15;;;;;2.", older + "\r\n" + line,
         "17/12/2026;10:15;;;;;2.\r\n"},
        {"after a beginning and zero bytes", older + "\r\n17/12/2026;10" + zeros33, older + "\r\n" + line,
         "17/12/2026;10\r\n"},
        {"after a first byte alone", older + "\r\n1", older + "\r\n" + line, "1\r\n"},
        {"after a line torn between CR and LF", "a;\r", line, "a;\r\n"},
        {"after a beginning as the whole file", "x", line, "x\r\n"},
        // A record lacking only its line end is ended and kept.
        {"after a whole record unended", older, older + "\r\n" + line},
        {"after a whole record and its CR", older + "\r", older + "\r\n" + line},
        {"after a whole record and zero bytes", older + zeros33, older + "\r\n" + line},
        // Zero bytes inside a leftover's data: its length reached the disk
        // before some of its bytes, so it was never confirmed; what else it
        // holds is kept aside, without the zeros.
        {"after a record with zero bytes inside",
         older + "\r\n17/12/2026;10:16;;;;;5" + std::string(8, '\0') + ";nota;", older + "\r\n" + line,
         "17/12/2026;10:16;;;;;5;nota;\r\n"},
        {"after zero bytes and a record's beginning", older + "\r\n" + zeros33 + "17/12/2026;10", older + "\r\n" + line,
         "17/12/2026;10\r\n"},
        {"after zero bytes and a whole record", older + "\r\n" + zeros33 + older, older + "\r\n" + line,
         older + "\r\n"},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path path = dir / "ArchivioNumora.csv";
        if (c.before != "<missing>")
            WriteBytes(path, c.before);
        const FileStatus st = AppendLine(path, line);
        EXPECT_TRUE(st.ok()) << st.error.message();
        EXPECT_EQ(ReadBytes(path), c.after);
        const fs::path kept = dir / "ArchivioNumora-interrotte.csv";
        EXPECT_EQ(fs::exists(kept) ? ReadBytes(kept) : "<missing>", c.kept);
        EXPECT_EQ(st.keptAside, c.kept == "<missing>" ? fs::path() : kept) << "the window is told where it went";
    }
}

// Several cuts in a row: each beginning on a line of its own in the kept
// tails, the archive whole records only.
TEST(AppendLineTest, KeptTailsGrowOneLineEach)
{
    TempDir dir;
    const fs::path path = dir / "DirididuDuzer.csv";
    const fs::path kept = dir / "DirididuDuzer-interrotte.csv";
    const std::string record = "17/12/2026;10:15;3.347,00;\r\n";
    WriteBytes(kept, "earlier;");  // itself cut short
    std::string archive;
    for (const std::string& piece : {std::string("17/12/2026;1"), std::string("17/12/2026;10:15;3.3")}) {
        std::ofstream(path, std::ios::binary | std::ios::app) << piece;
        ASSERT_TRUE(AppendLine(path, record).ok());
        archive += record;
        EXPECT_EQ(ReadBytes(path), archive);
    }
    EXPECT_EQ(ReadBytes(kept), "earlier;\r\n17/12/2026;1\r\n17/12/2026;10:15;3.3\r\n");
}

#ifndef _WIN32
// A name that is a link to a file not made yet (an archive another till
// deleted from a shared folder) is created through, as a missing archive is.
TEST(AppendLineTest, ALinkToAFileNotMadeYetIsCreatedThrough)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    fs::create_directory(dir / "shared");
    fs::create_symlink(dir / "shared" / "ArchivioNumora.csv", path);
    const std::string line = "21/03/2021;09:05;;;;;5,00;x;\r\n";
    const FileStatus st = AppendLine(path, line, {std::chrono::seconds(5), {}});
    EXPECT_TRUE(st.ok()) << st.error.message();
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadBytes(dir / "shared" / "ArchivioNumora.csv"), line);
}
#endif

TEST(AppendLineTest, SuccessiveAppendsKeepEveryRecord)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    const std::string lines[] = {"1;\r\n", "2;caff\xE8;\r\n", Bytes("3;\0;\r\n")};
    std::string expected;
    for (const std::string& line : lines) {
        ASSERT_TRUE(AppendLine(path, line).ok());
        expected += line;
        EXPECT_EQ(ReadBytes(path), expected);
    }
}

// With no folder known, an append makes no file anywhere, and says so.
TEST(AppendLineTest, NoPathNoFile)
{
    const FileStatus status = AppendLine({}, "21/03/2021;09:05;1500.00;\r\n");
    EXPECT_EQ(status.failure, FileStatus::Failure::Open);
    EXPECT_EQ(status.error, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(status.path.empty());
}

TEST(AppendLineTest, ReportsWhatCannotBeWritten)
{
    TempDir dir;
    WriteBytes(dir / "plain-file", "not a folder");
    fs::create_directory(dir / "a-folder");

    struct FailCase {
        const char* what;
        fs::path path;
        std::errc error = std::errc{};  // when it says which
    };
    std::vector<FailCase> cases = {
        {"the path is a folder", dir / "a-folder", std::errc::is_a_directory},
        {"the folder is a file", dir / "plain-file" / "ArchivioNumora.csv"},
        {"the folder is missing", dir / "no-such-folder" / "ArchivioNumora.csv"},
    };
#ifndef _WIN32
    // Never blocking on what is not a file: a FIFO nobody reads, a device.
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "null.csv");
    cases.push_back({"a FIFO", dir / "pipe.csv", std::errc::invalid_seek});
    cases.push_back({"a device", dir / "null.csv", std::errc::invalid_seek});
    fs::create_symlink("loop.csv", dir / "loop.csv");
    fs::create_symlink(dir / "no-such-folder" / "ArchivioNumora.csv", dir / "nowhere.csv");
    cases.push_back({"the name is a link to itself", dir / "loop.csv"});
    cases.push_back({"the name is a link into a missing folder", dir / "nowhere.csv"});
#endif
    for (const FailCase& c : cases) {
        // Told at once, within the wait: nothing here is another's hold.
        const FileStatus st = AppendLine(c.path, "21/03/2021;09:05;;;;;5,00;;\r\n", {std::chrono::seconds(5), {}});
        EXPECT_NE(st.error, std::errc::device_or_resource_busy) << c.what;
        EXPECT_FALSE(st.ok()) << c.what;
        EXPECT_EQ(st.path, c.path) << c.what;
        EXPECT_TRUE(st.error) << c.what;
        if (c.error != std::errc{}) {
            EXPECT_EQ(st.error, c.error) << c.what << ": " << st.error.message();
        }
    }
    EXPECT_EQ(ReadBytes(dir / "plain-file"), "not a folder");
    EXPECT_TRUE(fs::is_empty(dir / "a-folder"));
}

// A record's beginning at the archive's end that cannot be kept aside: the
// record is refused and the archive stays exactly as it was, so the
// beginning never becomes a row of the report.
TEST(AppendLineTest, ABeginningThatCannotBeKeptAsideStopsTheRecord)
{
    const std::string older = "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";
    const std::string torn = older + "14/03/2020;18:";
    const std::string line = "21/03/2021;09:05;;;;;5,00;x;\r\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path& kept)> make;
        std::errc error;
    };
    const Case cases[] = {
        {"a folder in the kept tails' place", [](const fs::path& kept) { fs::create_directory(kept); },
         std::errc::is_a_directory},
#ifndef _WIN32
        {"a link into a missing folder",
         [](const fs::path& kept) { fs::create_symlink(kept.parent_path() / "gone" / "x.csv", kept); },
         std::errc::no_such_file_or_directory},
        {"a FIFO", [](const fs::path& kept) { ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0); }, std::errc::invalid_seek},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path path = dir / "ArchivioNumora.csv";
        WriteBytes(path, torn);
        c.make(KeptTailsPath(path));
        const FileStatus st = AppendLine(path, line, {std::chrono::milliseconds(200), {}});
        EXPECT_EQ(st.failure, FileStatus::Failure::KeptTails);
        EXPECT_EQ(st.error, c.error) << st.error.message();
        EXPECT_EQ(st.path, path);
        EXPECT_TRUE(st.keptAside.empty());
        EXPECT_EQ(ReadBytes(path), torn);
    }
}

// ---------------------------------------------------------------------------
// Splitting a line

struct SplitCase {
    const char* what;
    std::string line;
    Fields fields;
};

TEST(SplitLineTest, EightFields)
{
    const SplitCase cases[] = {
        {"sale",
         "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;",
         {"21/03/2021", "09:05", "12,50", "20,00", "7,50", "12,50", "12,50", "caff\xE8"}},
        {"plain count",
         "21/03/2021;18:30;;;;;1.234,50;chiusura;",
         {"21/03/2021", "18:30", "", "", "", "", "1.234,50", "chiusura"}},
        {"ten fields keep eight", "1;2;3;4;5;6;7;8;9;10;", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"after the eighth separator", "1;2;3;4;5;6;7;8;rest", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"three fields", "a;b;c;", {"a", "b", "c", "", "", "", "", ""}},
        {"three fields, last unended", "a;b;c", {"a", "b", "c", "", "", "", "", ""}},
        {"eighth field unended", "1;2;3;4;5;6;7;8", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"one field", "x", {"x", "", "", "", "", "", "", ""}},
        {"empty line", "", {"", "", "", "", "", "", "", ""}},
        {"only separators", ";;;;;;;;;;", {"", "", "", "", "", "", "", ""}},
        {"blanks are kept", " a ; b ;", {" a ", " b ", "", "", "", "", "", ""}},
        {"lone CR is a character", "a\rb;c\r;", {"a\rb", "c\r", "", "", "", "", "", ""}},
        {"NUL and high bytes", Bytes("a\0b;\xFF\x80;"), {Bytes("a\0b"), "\xFF\x80", "", "", "", "", "", ""}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Copy(SplitLine(c.line)), c.fields) << c.what;
}

// ---------------------------------------------------------------------------
// Reading the archive

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<Fields> lines;
};

TEST(ReadArchiveTest, LineByLine)
{
    const Fields empty{};
    const ReadCase cases[] = {
        {"empty file", "", {}},
        {"two records",
         "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n",
         {{"21/03/2021", "09:05", "12,50", "20,00", "7,50", "12,50", "12,50", "caff\xE8"},
          {"21/03/2021", "18:30", "", "", "", "", "1.234,50", "chiusura"}}},
        {"LF alone ends a line too", "a;\nb;\n", {{"a"}, {"b"}}},
        // A last line without its line end is not a line yet.
        {"last line unended", "a;\r\nb;", {{"a"}}},
        {"last line ends in CR only", "a;\r\nb;\r", {{"a"}}},
        {"only an unended line", "a;b;c;", {}},
        // Line ends alone make empty lines.
        {"empty lines", "\r\n\r\n\n", {empty, empty, empty}},
        {"empty line between records", "a;\r\n\r\nb;\r\n", {{"a"}, empty, {"b"}}},
        // Only a CR right before LF is part of the line end.
        {"lone CR kept", "a\rb;\r\n", {{"a\rb"}}},
        {"CR before CR LF kept", "a;\r\r\n", {{"a", "\r"}}},
        {"CR at the start kept", "\ra;\r\n", {{"\ra"}}},
        // Every byte is a character of its own.
        {"high bytes", "\xE8;\xFF\x80;\r\n", {{"\xE8", "\xFF\x80"}}},
        {"Ctrl-Z is not an end", "a;\x1A;\r\nb;\r\n", {{"a", "\x1A"}, {"b"}}},
        {"more than eight fields", "1;2;3;4;5;6;7;8;9;10;\r\n", {{"1", "2", "3", "4", "5", "6", "7", "8"}}},
        // A line holding a zero byte was never a record: a power cut left it
        // where a write's length reached the disk before its data (and an
        // older version ended such zeros as a line).
        {"a line of zero bytes", "a;\r\n" + std::string(4096, '\0') + "\r\nb;\r\n", {{"a"}, {"b"}}},
        {"a zero byte and LF", Bytes("\0\nb;\n"), {{"b"}}},
        {"zero bytes and a space", Bytes("\0\0 \r\n"), {}},
        // A zero byte anywhere: a write whose start never reached the disk.
        {"a record with zero bytes", Bytes("a;\r\n\0\0/12/2026;10:41;;;;;4.358,01;\r\nb;\r\n"), {{"a"}, {"b"}}},
        {"a record's beginning ended", "17/12/2026;10:15;;;;;2.\r\n", {{"17/12/2026", "10:15", "", "", "", "", "2."}}},
    };
    for (const ReadCase& c : cases) {
        TempDir dir;
        const fs::path path = dir / "ArchivioNumora.csv";
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAll(path), c.lines) << c.what;
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.what << ": reading changed the file";
    }
}

TEST(ReadArchiveTest, MissingArchiveIsCreatedEmpty)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    EXPECT_TRUE(ReadAll(path).empty());
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(ReadArchiveTest, LongLinesAreReadWholeAndLoseNothingAfterThem)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Around 1 MiB, a multiple of the reader's 64 KiB chunk: the CR or the LF
    // of the long line can fall on either side of a chunk's end.
    const std::size_t lengths[] = {2047,      2048,     4096,     kMiB - 13, kMiB - 12, kMiB - 11,
                                   kMiB - 10, kMiB - 9, kMiB - 8, kMiB,      kMiB + 1,  3 * kMiB + 5};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE("long line of " + std::to_string(length) + " bytes");
        TempDir dir;
        const fs::path path = dir / "ArchivioNumora.csv";
        // "first;" and its CR LF take 8 bytes before the long line.
        std::string longField(length, 'x');
        longField.front() = '<';
        longField.back() = '>';
        // The third line's fields lie on both sides of where the second
        // one made the block end or grow.
        WriteBytes(path, "first;\r\n" + longField + ";\r\nnext;caff\xE8;\r\nlast;\r\n" + "a;" + longField +
                             ";c;d;e;f;g;h;dropped;\r\n");

        const std::vector<Fields> lines = ReadAll(path);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0][0], "first");
        EXPECT_EQ(lines[1][0].size(), length);
        EXPECT_EQ(lines[1][0], longField);
        EXPECT_EQ(lines[1][1], "");
        EXPECT_EQ(lines[2][0], "next");
        EXPECT_EQ(lines[2][1], "caff\xE8");
        EXPECT_EQ(lines[3][0], "last");
        EXPECT_EQ(lines[4], (Fields{"a", longField, "c", "d", "e", "f", "g", "h"}));
    }
}

TEST(ReadArchiveTest, ManyLinesAcrossChunks)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    std::string bytes;
    constexpr int kLines = 100000;  // about 3 MiB, several chunks
    for (int i = 0; i < kLines; ++i)
        bytes += std::to_string(i) + ";21/03/2021;x;\r\n";
    WriteBytes(path, bytes);

    const std::vector<Fields> lines = ReadAll(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(lines[i][0], std::to_string(i));
        ASSERT_EQ(lines[i][2], "x") << "line " << i;
    }
}

TEST(ReadArchiveTest, AFolderIsNoArchive)
{
    TempDir dir;
    FileStatus st;
    const std::vector<Fields> lines = ReadAll(dir.path(), &st);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.path, dir.path());
    EXPECT_TRUE(lines.empty());
}

TEST(ReadArchiveTest, AppendedRecordsReadBack)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    WriteBytes(path, "whole;line;;;;;1,00;;" + std::string(40, '\0'));
    ASSERT_TRUE(AppendLine(path, "21/03/2021;09:05;;;;;5,00;n;\r\n").ok());
    const std::vector<Fields> lines = ReadAll(path);
    const std::vector<Fields> expected = {{"whole", "line", "", "", "", "", "1,00", ""},
                                          {"21/03/2021", "09:05", "", "", "", "", "5,00", "n"}};
    EXPECT_EQ(lines, expected);
}

// ---------------------------------------------------------------------------
// Several instances on one archive: each append, report read and deletion
// holds it against the others. Held here by a second open file of this
// process, which the system tells apart from the one under test just as it
// would another process's.

constexpr std::string_view kRecord = "21/03/2021;09:05;;;;;5,00;;\r\n";

// `file` given up after `after`, in a thread of its own; `released` says
// when.
std::thread CloseAfter(os::File& file, std::chrono::milliseconds after, std::atomic<bool>& released)
{
    return std::thread([&file, after, &released] {
        std::this_thread::sleep_for(after);
        released = true;
        (void)file.Close();
    });
}

os::File Hold(const fs::path& path, os::File::Mode mode)
{
    std::error_code error;
    os::File file = os::File::Open(path, mode, error);
    EXPECT_FALSE(error) << error.message();
    return file;
}

TEST(SharedArchiveTest, HeldArchiveIsWaitedForThenBusy)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    using Mode = os::File::Mode;
    struct Case {
        const char* what;
        Mode held;
        std::function<FileStatus(const Patience&)> act;
        std::string_view leaves;  // the archive afterwards, once it was waited for
        FileStatus::Failure busy = FileStatus::Failure::Open;
    };
    const std::string twice = std::string(kRecord) + std::string(kRecord);
    constexpr std::string_view kGone = "<gone>";
    const auto append = [&](const Patience& p) { return AppendLine(path, kRecord, p); };
    const auto read = [&](const Patience& p) {
        return ReadArchive(
            path, [](const LineFields&) {}, p);
    };
    const auto remove = [&](const Patience& p) {
        return RemoveArchive(path, p, [&] {
            std::error_code error;
            fs::remove(path, error);
            return error;
        });
    };
    const auto left = [&] { return fs::exists(path) ? ReadBytes(path) : std::string(kGone); };
    const Case cases[] = {
        {"an append waits for another append", Mode::Append, append, twice},
        {"an append waits for a report's reading", Mode::Read, append, twice},
        {"a report's reading waits for an append", Mode::Append, read, kRecord},
        {"an append waits for a deletion", Mode::Remove, append, twice},
        {"a deletion waits for an append", Mode::Append, remove, kGone, FileStatus::Failure::Write},
        {"a deletion waits for a report's reading", Mode::Read, remove, kGone, FileStatus::Failure::Write},
        {"a report's reading waits for a deletion", Mode::Remove, read, kRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, kRecord);
        // Held past the wait: busy, and nothing changed.
        {
            os::File held = Hold(path, c.held);
            int told = 0;
            const FileStatus st = c.act({std::chrono::milliseconds(100), [&](const std::filesystem::path& held) {
                                             ++told;
                                             EXPECT_EQ(held, path) << "the file waited for is named";
                                         }});
            EXPECT_EQ(st.failure, c.busy);
            EXPECT_EQ(st.error, std::errc::device_or_resource_busy);
            EXPECT_EQ(told, 1) << "the window is told once that it waits";
        }
        EXPECT_EQ(left(), kRecord);  // read once given up: a deletion lets no reader in
        // Given up within the wait: done once it was given up, with no
        // failure.
        os::File held = Hold(path, c.held);
        std::atomic<bool> released = false;
        std::thread other = CloseAfter(held, std::chrono::milliseconds(300), released);
        const FileStatus st = c.act({std::chrono::seconds(5), {}});
        EXPECT_TRUE(released) << "done while the other still held the archive";
        other.join();
        EXPECT_TRUE(st.ok()) << st.error.message();
        EXPECT_EQ(left(), c.leaves);
    }
    // Readers do not wait for each other.
    WriteBytes(path, kRecord);
    os::File reader = Hold(path, Mode::Read);
    EXPECT_TRUE(ReadArchive(path, [](const LineFields&) {}).ok());
}

// Another till deletes the archive while this one waits to append: the
// record goes into a new archive under the name, not into the file on its
// way to the trash.
TEST(SharedArchiveTest, ARecordNeverLandsInAnArchiveMovedAway)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    const fs::path trash = dir / "trash.csv";
    const std::string older = "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";
    WriteBytes(path, older);
    std::thread deleting;
    const FileStatus removed = RemoveArchive(path, {}, [&] {
        deleting = std::thread([&] { EXPECT_TRUE(AppendLine(path, kRecord, {std::chrono::seconds(5), {}}).ok()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the append is waiting by now
        std::error_code error;
        fs::rename(path, trash, error);
        return error;
    });
    deleting.join();
    EXPECT_TRUE(removed.ok()) << removed.error.message();
    EXPECT_EQ(ReadBytes(trash), older);
    EXPECT_EQ(ReadBytes(path), kRecord);
}

TEST(SharedArchiveTest, RemovingAMissingArchiveDoesNothing)
{
    TempDir dir;
    bool called = false;
    EXPECT_TRUE(RemoveArchive(dir / "ArchivioNumora.csv", {}, [&] {
                    called = true;
                    return std::error_code();
                }).ok());
    EXPECT_FALSE(called);
}

// The kept tails held by another program while the archive is held too: one
// deadline for both, not one wait after the other, and then nothing changes.
TEST(AppendLineTest, OneDeadlineForTheArchiveAndItsKeptTails)
{
    TempDir dir;
    const fs::path path = dir / "ArchivioNumora.csv";
    const std::string torn = "14/03/2020;18:";
    WriteBytes(path, torn);
    WriteBytes(KeptTailsPath(path), "");
    std::error_code error;
    os::File keptHeld = os::File::Open(KeptTailsPath(path), os::File::Mode::Append, error);
    os::File archiveHeld = os::File::Open(path, os::File::Mode::Append, error);
    ASSERT_FALSE(error) << error.message();
    std::atomic<bool> released = false;
    std::thread other = CloseAfter(archiveHeld, std::chrono::milliseconds(600), released);
    const auto start = std::chrono::steady_clock::now();
    const FileStatus st = AppendLine(path, "21/03/2021;09:05;;;;;5,00;x;\r\n", {std::chrono::milliseconds(1000), {}});
    const auto waited = std::chrono::steady_clock::now() - start;
    other.join();
    EXPECT_EQ(st.failure, FileStatus::Failure::KeptTails);
    EXPECT_EQ(st.error, std::errc::device_or_resource_busy);
    EXPECT_LT(waited, std::chrono::milliseconds(1400)) << "the kept tails had a deadline of their own";
    EXPECT_EQ(ReadBytes(path), torn);
}

}  // namespace
}  // namespace archive
