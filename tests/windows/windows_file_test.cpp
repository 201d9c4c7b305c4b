// The archive and the report on Windows' own terms: drive letters and "\",
// folder names beyond ASCII, the Win32 append, read-only files, and files
// that another process holds open.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_file.h"
#include "archive/os/os.h"
#include "archive/report.h"
#include "dialog/messages.h"
#include "editions/numora/numora_rules.h"
#include "tests/required.h"
#include "tests/test_files.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;
using numora_test::TempDir;
using numora_test::WriteBytes;

const std::string kRecord = "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n";
const ReportStamp kStamp{u"21/03/2021", u"09:05", u"nota \u00e8"};

std::u16string U16(const fs::path& path)
{
    return path.u16string();
}

// ---------------------------------------------------------------------------
// Where the archive lies

struct ProgramPathCase {
    std::u16string programPath;
    std::u16string folder;
    std::u16string baseName;
    std::wstring archive;  // exactly as the program will open it
};

TEST(WindowsProgramPathTest, DriveLettersBackslashesAndWideNames)
{
    const ProgramPathCase cases[] = {
        {u"C:\\Till\\Numora.exe", u"C:\\Till", u"Numora", L"C:\\Till\\ArchivioNumora.csv"},
        {u"C:\\Till\\Orvanta.exe", u"C:\\Till", u"Orvanta", L"C:\\Till\\ArchivioOrvanta.csv"},
        {u"D:\\Tills\\Conta.derav.exe", u"D:\\Tills", u"Conta", L"D:\\Tills\\ArchivioConta.csv"},
        // The base name ends at the first dot of the file name, not of the path.
        {u"C:\\Numora.old\\Numora.exe", u"C:\\Numora.old", u"Numora", L"C:\\Numora.old\\ArchivioNumora.csv"},
        {u"C:\\Numora.old.exe", u"C:", u"Numora", L"C:\\ArchivioNumora.csv"},
        {u"\\\\cassa\\till\\Numora.exe", u"\\\\cassa\\till", u"Numora", L"\\\\cassa\\till\\ArchivioNumora.csv"},
        {u"C:/Till\\Numora.exe", u"C:/Till", u"Numora", L"C:/Till\\ArchivioNumora.csv"},
        {u"C:\\Cassa \u00e8 \u20ac\\Numora.exe", u"C:\\Cassa \u00e8 \u20ac", u"Numora",
         L"C:\\Cassa \u00e8 \u20ac\\ArchivioNumora.csv"},
        // No extension: the whole name, so no two programs share one "Archivio.csv".
        {u"C:\\Till\\Numora", u"C:\\Till", u"Numora", L"C:\\Till\\ArchivioNumora.csv"},
        // A bare name says nothing of the folder: no archive, not one at the
        // root of the current drive.
        {u"Numora.exe", u"", u"Numora", L""},
    };
    for (const ProgramPathCase& c : cases) {
        const ProgramPlace place = SplitProgramPath(c.programPath);
        EXPECT_EQ(place.folder, c.folder) << fs::path(c.programPath);
        EXPECT_EQ(place.baseName, c.baseName) << fs::path(c.programPath);
        EXPECT_EQ(ArchivePath(place).native(), c.archive) << fs::path(c.programPath);
    }
    EXPECT_EQ(FileBeside(u"C:\\Till", u"DirididuDuzer.csv").native(), L"C:\\Till\\DirididuDuzer.csv");
}

struct KindCase {
    std::u16string path;
    ReportKind kind;
};

TEST(WindowsReportKindTest, OnlyHtmlAfterTheLastDot)
{
    const KindCase cases[] = {
        {u"C:\\Cassa\\report.html", ReportKind::Html},
        {u"C:\\Cassa\\REPORT.HTML", ReportKind::Html},
        {u"C:\\Cassa\\report.htm", ReportKind::Csv},
        {u"C:\\Cassa\\report.csv", ReportKind::Csv},
        {u"C:\\Cassa.html\\report", ReportKind::Csv},
        {u"Z:\\tmp\\Cassa \u00e8 \u20ac\\rapporto.Html", ReportKind::Html},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(KindOfReport(c.path), c.kind) << fs::path(c.path);
}

// ---------------------------------------------------------------------------
// A folder named beyond ASCII, reached through a drive letter

TEST(WindowsWidePathTest, RecordAndReportInAFolderNamedCassaEEuro)
{
    TempDir dir;
    const fs::path folder = dir.path() / u"Cassa \u00e8 \u20ac";
    ASSERT_TRUE(fs::create_directory(folder));
    const std::u16string program = U16(folder) + u"\\Numora.exe";
    ASSERT_EQ(program[1], u':') << "the scratch folder has no drive letter";

    const fs::path archive = ArchivePath(SplitProgramPath(program));
    ASSERT_EQ(archive.filename().native(), L"ArchivioNumora.csv");
    ASSERT_TRUE(AppendLine(archive, kRecord).ok());
    ASSERT_TRUE(AppendLine(archive, "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n").ok());
    EXPECT_EQ(ReadBytes(folder / u"ArchivioNumora.csv"), kRecord + "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n");

    const fs::path report = folder / u"Numora_2021_03_21 \u00e8\u20ac.csv";
    const FileStatus st = WriteReport(archive, report, KindOfReport(U16(report)), numora::kReport, kStamp);
    ASSERT_TRUE(st.ok()) << st.error.message();
    EXPECT_EQ(ReadBytes(report),
              "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;\r\n"
              "21/03/2021;09:05;12,50;12,50;12,50;caff\xE8;\r\n"
              "21/03/2021;18:30;;;1.234,50;chiusura;\r\n"
              "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;\r\n"
              "21/03/2021;09:05;12,50;12,50;1.247,00;nota \xE8;\r\n");

    // The same folder by its 8.3 short name, where the volume keeps them.
    wchar_t shortName[MAX_PATH];
    const DWORD n = GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
    if (n > 0 && n < MAX_PATH && fs::path(shortName) != folder) {
        const fs::path shortArchive = fs::path(shortName) / L"ARCHIV~1.CSV";
        if (fs::exists(shortArchive)) {
            const FileStatus again = WriteReport(archive, shortArchive, ReportKind::Html, numora::kReport, kStamp);
            EXPECT_EQ(again.failure, FileStatus::Failure::IsArchive) << shortArchive;
        }
        ASSERT_TRUE(
            AppendLine(ArchivePath(SplitProgramPath(std::u16string(shortName, shortName + n) + u"\\Numora.exe")),
                       kRecord)
                .ok());
        EXPECT_EQ(ReadBytes(archive), kRecord + "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n" + kRecord);
    }
}

// ---------------------------------------------------------------------------
// Paths longer than MAX_PATH

TEST(WindowsLongPathTest, TheLongFormWhereAPathIsTooLongForWindows)
{
    const std::wstring deep = L"C:\\Cassa\\" + std::wstring(300, L'c') + L"\\ArchivioNumora.csv";
    const std::wstring share = L"\\\\cassa\\negozio\\" + std::wstring(300, L'c') + L"\\ArchivioNumora.csv";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\Cassa\\ArchivioNumora.csv", L"C:\\Cassa\\ArchivioNumora.csv"},  // short: as it is
        {deep, L"\\\\?\\" + deep},
        {L"C:/Cassa/" + std::wstring(300, L'c') + L"/altro/../ArchivioNumora.csv", L"\\\\?\\" + deep},
        {share, L"\\\\?\\UNC\\" + share.substr(2)},
        {L"\\\\?\\" + deep, L"\\\\?\\" + deep},  // already in it
    };
    for (const auto& [path, longForm] : cases)
        EXPECT_EQ(os::LongForm(path), longForm) << fs::path(path);
}

// A program deep in folders records beside itself, and its report is
// written and read back, whatever Windows takes without the long form.
TEST(WindowsLongPathTest, RecordAndReportBeyondMaxPath)
{
    TempDir dir;
    std::wstring folder = dir.path().native();
    for (int level = 0; level < 3; ++level) {
        folder += L"\\" + std::wstring(100, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(CreateDirectoryW(os::LongForm(folder).c_str(), nullptr)) << GetLastError();
    }
    ASSERT_GT(folder.size(), static_cast<std::size_t>(MAX_PATH));
    const fs::path archive = ArchivePath(SplitProgramPath(folder + L"\\Numora.exe"));
    ASSERT_TRUE(AppendLine(archive, kRecord).ok());
    const FileStatus again = AppendLine(archive, kRecord);
    ASSERT_TRUE(again.ok()) << again.error.message();
    const fs::path report = folder + L"\\Numora_2021_03_21.csv";
    const FileStatus written = WriteReport(archive, report, ReportKind::Csv, numora::kReport, kStamp);
    ASSERT_TRUE(written.ok()) << written.error.message();
    std::error_code error;
    os::File file = os::File::Open(report, os::File::Mode::Read, error);
    ASSERT_FALSE(error) << error.message();
    std::string bytes(4096, '\0');
    bytes.resize(file.Read(bytes.data(), bytes.size(), error));
    EXPECT_EQ(bytes.substr(0, bytes.find("DATA;ORA;IMPORTO;TOTALE CASH")),
              "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;\r\n"
              "21/03/2021;09:05;12,50;12,50;12,50;caff\xE8;\r\n"
              "21/03/2021;09:05;12,50;12,50;12,50;caff\xE8;\r\n");
    EXPECT_EQ(file.Name(), u"Numora_2021_03_21.csv");  // asked of a file whose path is longer than MAX_PATH
    EXPECT_FALSE(os::OnNetworkShare(archive));
    (void)file.Close();
    for (const wchar_t* name : {L"\\ArchivioNumora.csv", L"\\Numora_2021_03_21.csv"})
        EXPECT_TRUE(DeleteFileW(os::LongForm(folder + name).c_str()));
    for (int level = 0; level < 3; ++level, folder.resize(folder.rfind(L'\\')))
        EXPECT_TRUE(RemoveDirectoryW(os::LongForm(folder).c_str()));
}

// ---------------------------------------------------------------------------
// A drive letter that is a network drive (scripts/windows.sh makes one:
// Wine's HKLM\Software\Wine\Drives, value "network", in
// NUMORA_NETWORK_DRIVE)

TEST(WindowsNetworkDriveTest, NothingIsCutAndAFolderNotAnsweringIsTheNetworkDisk)
{
    const char* letter = std::getenv("NUMORA_NETWORK_DRIVE");
    if (letter == nullptr || *letter == '\0')
        NUMORA_SKIP_OUTSIDE_CI("no network drive (NUMORA_NETWORK_DRIVE, which scripts/windows.sh sets)");
    const std::wstring root = std::wstring(letter, letter + std::strlen(letter)) + L"\\";
    ASSERT_EQ(GetDriveTypeW(root.c_str()), static_cast<UINT>(DRIVE_REMOTE)) << fs::path(root);
    const TempDir dir;
    const fs::path folder = root + L"rete-" + dir.path().filename().native();
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path archive = folder / L"ArchivioNumora.csv";
    EXPECT_TRUE(os::OnNetworkShare(archive));
    EXPECT_EQ(dialog::ReasonText(std::make_error_code(std::errc::timed_out), archive),
              u"il disco di rete non risponde");
    EXPECT_EQ(dialog::ReasonText(std::make_error_code(std::errc::timed_out), dir.path() / L"ArchivioNumora.csv"),
              u"la cartella non risponde");

    // Another PC's record seen before its end, as a power cut's beginning
    // looks: on a share it is never cut, only ended on a line of its own,
    // and kept aside as well.
    const std::string piece = "21/03/2021;09:06;";
    WriteBytes(archive, kRecord + piece);
    ASSERT_TRUE(AppendLine(archive, kRecord).ok());
    EXPECT_EQ(ReadBytes(archive), kRecord + piece + "\r\n" + kRecord);
    EXPECT_EQ(ReadBytes(KeptTailsPath(archive)), piece + "\r\n");
    fs::remove_all(folder);
}

// The archive named as the report under another spelling is still the archive.
TEST(WindowsReportTest, RefusesTheArchiveUnderAnotherSpelling)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    WriteBytes(archive, kRecord);
    const std::wstring folder = dir.path().native();
    std::wstring slashed = folder + L"/ArchivioNumora.csv";
    for (wchar_t& c : slashed)
        if (c == L'\\')
            c = L'/';
    const fs::path names[] = {
        dir / "ARCHIVIONUMORA.CSV",
        dir / "archivionumora.csv",
        fs::path(slashed),
        fs::path(folder + L"\\.\\ArchivioNumora.csv"),
    };
    for (const fs::path& name : names) {
        const FileStatus st = WriteReport(archive, name, ReportKind::Html, numora::kReport, kStamp);
        EXPECT_EQ(st.failure, FileStatus::Failure::IsArchive) << name;
        EXPECT_EQ(ReadBytes(archive), kRecord) << name;
    }
}

// ---------------------------------------------------------------------------
// Files the Win32 append cannot write

bool WritableAnyway(const fs::path& file)
{
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

TEST(WindowsAppendTest, ReadOnlyArchiveIsRefusedAndKept)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    WriteBytes(archive, "a;\r\nb;");
    ASSERT_TRUE(SetFileAttributesW(archive.c_str(), FILE_ATTRIBUTE_READONLY));
    if (WritableAnyway(archive)) {
        SetFileAttributesW(archive.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "the read-only attribute does not stop writes here: Wine keeps it as a Unix "
                        "permission, which root passes (run the tests as another user)";
    }

    const FileStatus st = AppendLine(archive, kRecord);
    EXPECT_EQ(st.failure, FileStatus::Failure::Open);
    EXPECT_EQ(st.error, std::errc::permission_denied) << st.error.message();
    EXPECT_EQ(dialog::ReasonText(st.error), u"accesso negato");
    EXPECT_EQ(st.path, archive);
    EXPECT_EQ(ReadBytes(archive), "a;\r\nb;");

    // A read-only report file is refused too, and the archive stays as it was.
    const fs::path report = dir / "report.html";
    WriteBytes(report, "old");
    ASSERT_TRUE(SetFileAttributesW(report.c_str(), FILE_ATTRIBUTE_READONLY));
    const FileStatus out = WriteReport(archive, report, ReportKind::Html, numora::kReport, kStamp);
    EXPECT_EQ(out.failure, FileStatus::Failure::Open);
    EXPECT_EQ(ReadBytes(report), "old");
    EXPECT_EQ(ReadBytes(archive), "a;\r\nb;");

    SetFileAttributesW(archive.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(report.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(AppendLine(archive, kRecord).ok());
    EXPECT_EQ(ReadBytes(archive), "a;\r\n" + kRecord);
    EXPECT_EQ(ReadBytes(KeptTailsPath(archive)), "b;\r\n") << "the torn line's piece, kept aside";
}

// hold_file, built beside this test, holding a file open until it ends.
class HeldFile {
public:
    HeldFile(const wchar_t* mode, const fs::path& file)
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const fs::path holder = fs::path(self).parent_path() / L"hold_file.exe";
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr;
        if (!CreatePipe(&childIn, &m_toChild, &inherit, 0) || !CreatePipe(&m_fromChild, &childOut, &inherit, 0))
            return;
        SetHandleInformation(m_toChild, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_fromChild, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = childIn;
        start.hStdOutput = childOut;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + holder.native() + L"\" " + mode + L" \"" + file.native() + L"\"";
        const bool started = CreateProcessW(holder.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                            &start, &m_process);
        CloseHandle(childIn);
        CloseHandle(childOut);
        char byte = 0;
        DWORD n = 0;
        m_held = started && ReadFile(m_fromChild, &byte, 1, &n, nullptr) && n == 1;
    }
    ~HeldFile()
    {
        if (m_toChild)
            CloseHandle(m_toChild);
        if (m_fromChild)
            CloseHandle(m_fromChild);
        if (m_process.hProcess) {
            WaitForSingleObject(m_process.hProcess, 10000);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    [[nodiscard]] bool held() const { return m_held; }

private:
    HANDLE m_toChild = nullptr;
    HANDLE m_fromChild = nullptr;
    PROCESS_INFORMATION m_process{};
    bool m_held = false;
};

struct HeldCase {
    const wchar_t* mode;
    bool appends;  // whether a record can go in while the file is held
    bool reads;    // whether a report can read it meanwhile
};

TEST(WindowsAppendTest, ArchiveHeldOpenByAnotherProcess)
{
    const HeldCase cases[] = {
        // A spreadsheet that opened the archive keeps everyone else out.
        {L"exclusive", false, false},
        // A reader that lets no one write meanwhile: other readers are welcome.
        {L"deny-write", false, true},
        // A viewer that reads and lets others write goes on reading.
        {L"share-all", true, true},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(fs::path(c.mode));
        TempDir dir;
        const fs::path archive = dir / "ArchivioNumora.csv";
        WriteBytes(archive, kRecord);
        {
            const HeldFile holder(c.mode, archive);
            ASSERT_TRUE(holder.held());
            const FileStatus st = AppendLine(archive, kRecord);
            if (c.appends) {
                EXPECT_TRUE(st.ok()) << st.error.message();
            } else {
                EXPECT_EQ(st.failure, FileStatus::Failure::Open);
                EXPECT_EQ(st.error, std::errc::device_or_resource_busy) << st.error.message();
                EXPECT_EQ(dialog::ReasonText(st.error), u"il file \u00e8 aperto in un altro programma");
                EXPECT_EQ(st.path, archive);
            }
            // The report reads it as far as the holder lets others read; a
            // refusal says the file is busy, as the append does.
            const FileStatus report =
                WriteReport(archive, dir / "report.csv", ReportKind::Csv, numora::kReport, kStamp);
            if (c.reads) {
                EXPECT_TRUE(report.ok()) << report.error.message();
            } else {
                EXPECT_EQ(report.failure, FileStatus::Failure::Open);
                EXPECT_EQ(dialog::ReasonText(report.error), u"il file \u00e8 aperto in un altro programma");
                EXPECT_FALSE(fs::exists(dir / "report.csv")) << "a report without the archive's records";
            }
        }
        // Once the other program lets go, the next try goes in whole.
        ASSERT_TRUE(AppendLine(archive, kRecord).ok());
        EXPECT_EQ(ReadBytes(archive), c.appends ? kRecord + kRecord + kRecord : kRecord + kRecord);
    }
}

TEST(WindowsAppendTest, LockedBytesPastTheEndLeaveNoPartOfTheRecord)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    // A torn line: the record would need a line end written before it.
    WriteBytes(archive, "a;\r\nb;");
    {
        const HeldFile holder(L"lock-end", archive);
        ASSERT_TRUE(holder.held());
        const FileStatus st = AppendLine(archive, kRecord);
        if (st.ok())
            GTEST_SKIP() << "byte-range locks do not stop writes here (Wine does not enforce them)";
        EXPECT_EQ(st.failure, FileStatus::Failure::Write);
        EXPECT_EQ(st.error, std::errc::device_or_resource_busy) << st.error.message();
        // The torn piece may have gone to the kept tails already; no part of
        // the record is in.
        const std::string left = ReadBytes(archive);
        EXPECT_TRUE(left == "a;\r\nb;" || left == "a;\r\n") << left;
    }
    ASSERT_TRUE(AppendLine(archive, kRecord).ok());
    EXPECT_EQ(ReadBytes(archive), "a;\r\n" + kRecord);
    EXPECT_EQ(ReadBytes(KeptTailsPath(archive)), "b;\r\n") << "the torn line's piece, kept aside";
}

// Run by the test windows_file_limit under a limit on file size, which stops
// a write partway as a full disk does: the part of the record that went in
// is cut off again, and the archive is as it was but for the torn line's
// piece, which went to the kept tails first.
TEST(WindowsAppendTest, AWriteStoppedPartwayIsCutBack)
{
    const char* limitText = std::getenv("NUMORA_FILE_SIZE_LIMIT");
    if (limitText == nullptr)
        GTEST_SKIP() << "needs a limit on file size (the test windows_file_limit sets one)";
    const std::size_t limit = std::stoull(limitText);
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    // Ten bytes below the limit, in a torn line: once its piece is taken
    // off, the first bytes of the record fit, the rest does not.
    const std::string lines = std::string(limit - 15, 'n') + ";\r\n";
    WriteBytes(archive, lines + "b;");

    const FileStatus st = AppendLine(archive, kRecord);
    EXPECT_EQ(st.failure, FileStatus::Failure::Write) << st.error.message();
    EXPECT_TRUE(st.error);
    EXPECT_EQ(fs::file_size(archive), lines.size());
    EXPECT_TRUE(ReadBytes(archive) == lines) << "the archive changed";
    EXPECT_EQ(ReadBytes(KeptTailsPath(archive)), "b;\r\n");
}

TEST(WindowsReportTest, ReportHeldOpenByItsViewerIsRefused)
{
    // The browser or spreadsheet still shows last time's report.
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    WriteBytes(archive, kRecord);
    const fs::path report = dir / "report.csv";
    WriteBytes(report, "old");
    {
        const HeldFile holder(L"exclusive", report);
        ASSERT_TRUE(holder.held());
        const FileStatus st = WriteReport(archive, report, ReportKind::Csv, numora::kReport, kStamp);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.path, report);
        EXPECT_TRUE(st.error);
    }
    EXPECT_EQ(ReadBytes(report), "old");
    EXPECT_EQ(ReadBytes(archive), kRecord);
}

}  // namespace
}  // namespace archive
