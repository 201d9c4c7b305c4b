// The report of a small archive against files written out by hand, byte for
// byte: CR LF line ends, Latin-1 letters, the one-line table of the HTML.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "archive/report.h"
#include "editions/numora/numora_rules.h"
#include "tests/test_files.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using numora_test::FirstDifference;
using numora_test::ReadBytes;
using numora_test::TempDir;

const fs::path kGolden = NUMORA_GOLDEN_DIR;

struct GoldenCase {
    const char* expectedFile;
    const char* outputName;
};

TEST(ReportGoldenTest, MatchesTheHandWrittenReports)
{
    const GoldenCase cases[] = {
        {"report.html", "Numora_2021_03_21.html"},
        {"report.csv", "Numora_2021_03_21.csv"},
    };
    const ReportStamp stamp{u"21/03/2021", u"09:05", u"controllo pi\u00f9"};
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.expectedFile);
        // A copy, so the report can never touch the file in the source tree.
        TempDir dir;
        const fs::path archive = dir / "ArchivioNumora.csv";
        fs::copy_file(kGolden / "archive.csv", archive);
        const fs::path out = dir / c.outputName;

        const FileStatus st = WriteReport(archive, out, KindOfReport(out.u16string()), numora::kReport, stamp);
        ASSERT_TRUE(st.ok()) << st.error.message();

        const std::string got = ReadBytes(out);
        const std::string want = ReadBytes(kGolden / c.expectedFile);
        EXPECT_TRUE(got == want) << FirstDifference(got, want);
        EXPECT_EQ(ReadBytes(archive), ReadBytes(kGolden / "archive.csv"));
    }
}

}  // namespace
}  // namespace archive
