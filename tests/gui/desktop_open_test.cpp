// "Open with" on a real X display: the file handed to the desktop is the
// one whose bytes the program holds, whatever its folder is called. The
// desktop's opener is a script of the test's own in PATH (Qt's X11 services
// hand documents to xdg-open) that writes down the URL it was given.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

#include "app/desktop_world.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

// The bytes a file URL names: its path with every %XX turned back into a byte.
std::string PathOfUrl(const std::string& url)
{
    const std::string scheme = "file://";
    if (url.rfind(scheme, 0) != 0)
        return "not a file URL: " + url;
    std::string path;
    for (std::size_t i = scheme.size(); i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            path.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            path.push_back(url[i]);
        }
    }
    return path;
}

TEST(DesktopOpenTest, TheFileOpenedIsTheOneNamedByItsBytes)
{
    const numora_test::TempDir dir;
    const fs::path opener = dir.path() / "bin" / "xdg-open";
    const fs::path log = dir.path() / "opened";
    fs::create_directories(opener.parent_path());
    numora_test::WriteBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + log.native() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("PATH", (opener.parent_path().native() + ":" + std::getenv("PATH")).c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");

    const struct {
        const char* what;
        const char* folder;
    } cases[] = {
        // Unpacked from a zip made on Windows: not text.
        {"a Latin-1 byte", "caff\xE8"},
        {"beyond Latin-1, and what a URL reads as its own", "Cassa \xE2\x82\xAC #1 %20 ?a=b;c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(log);
        const fs::path archive = dir.path() / c.folder / "ArchivioNumora.csv";
        fs::create_directories(archive.parent_path());
        numora_test::WriteBytes(archive, "");

        DesktopOutside().Open(archive);
        // Handed to the window's thread, and from there to the opener.
        QElapsedTimer waited;
        waited.start();
        while (!fs::exists(log) && waited.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        ASSERT_TRUE(fs::exists(log)) << "nothing was opened";
        std::string url = numora_test::ReadBytes(log);
        ASSERT_FALSE(url.empty());
        url.pop_back();  // the line feed
        EXPECT_EQ(PathOfUrl(url), archive.native()) << url;
        EXPECT_EQ(url.find_first_of(" #?\x80\xE2\xE8"), std::string::npos) << url;  // none read as the URL's own
    }
}

}  // namespace
