#include "win32/temporary_folder.h"

#include <string>

#include <gtest/gtest.h>

namespace win32 {
namespace {

struct FolderCase {
    std::u16string program;
    std::u16string temporary;
    bool runsFrom;
};

#ifdef _WIN32
// An Explorer copy of a program opened inside a zip, against the user's
// temporary folder as Windows gives it (with its trailing "\").
constexpr char16_t kTemp[] = u"C:\\Users\\Mario\\AppData\\Local\\Temp\\";
#endif

std::string Shown(std::u16string_view path)
{
    return std::string(path.begin(), path.end());
}

TEST(RunsFromTemporaryFolderTest, ProgramFolderAgainstTemporaryFolder)
{
    const FolderCase cases[] = {
        // "/" separates names on every system.
        {u"/home/mario/tmp/Numora-1.0.0.1/Numora", u"/home/mario/tmp", true},
        {u"/home/mario/tmp", u"/home/mario/tmp/", true},
        {u"/tmp/Numora", u"/tmp", true},  // one name below the root is no drive
        // A name that only begins like the folder's last one is beside it.
        {u"/home/mario/tmp2/Numora", u"/home/mario/tmp", false},
        // Above it, elsewhere.
        {u"/home/mario", u"/home/mario/tmp", false},
        {u"/home/maria/tmp/Numora", u"/home/mario/tmp", false},
        // Letters without regard to case, accented ones too.
        {u"/home/MARIO/TMP/Numora", u"/home/mario/tmp", true},
        {u"/home/NICCOLÒ/tmp/Numora", u"/home/niccolò/tmp", true},
        {u"/home/ŁUKASZ/tmp/Numora", u"/home/łukasz/tmp", true},
        {u"/home/ÿvonne/tmp/Numora", u"/home/Ÿvonne/tmp", true},
        {u"/home/Niccolo/tmp/Numora", u"/home/niccolò/tmp", false},
        // Separators doubled or at the end.
        {u"/home//mario/tmp//Numora/", u"/home/mario/tmp", true},
        {u"/tmp/Numora", u"/tmp//", true},
        // A root for a temporary folder holds every program; none known
        // holds none.
        {u"/home/mario/Numora", u"/", false},
        {u"/home/mario/Numora", u"//", false},
        {u"/Numora", u"", false},
#ifdef _WIN32
        // Inside, at any depth, and the folder itself.
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp\\Temp1_Numora-1.0.0.1-win64.zip\\Numora-1.0.0.1-win64", kTemp, true},
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp", kTemp, true},
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp\\", kTemp, true},
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp2\\Numora", kTemp, false},
        {u"C:\\Temp2", u"C:\\Temp", false},
        {u"C:\\Users\\Mario\\AppData\\Local\\Programs\\Numora", kTemp, false},
        {u"D:\\Users\\Mario\\AppData\\Local\\Temp\\Numora", kTemp, false},
        // "\" and "/" alike; letters without regard to case.
        {u"C:/Users/Mario/AppData/Local/Temp/Numora", kTemp, true},
        {u"c:\\users\\MARIO\\appdata\\LOCAL\\temp\\numora", kTemp, true},
        {u"C:\\Temp\\Numora", u"C:\\Temp\\\\", true},
        // The long-path prefix on either side.
        {u"\\\\?\\C:\\Users\\Mario\\AppData\\Local\\Temp\\Numora", kTemp, true},
        {u"C:\\Temp\\Numora", u"\\\\?\\C:\\Temp", true},
        {u"\\\\?\\UNC\\cassa\\dati\\Temp\\Numora", u"\\\\cassa\\dati\\Temp", true},
        // A share is not a drive's folder of the same names.
        {u"\\\\cassa\\dati\\Temp\\Numora", u"\\\\cassa\\dati\\Temp", true},
        {u"//cassa/dati/Temp/Numora", u"\\\\cassa\\dati\\Temp", true},
        {u"\\\\cassa\\dati\\Temp\\Numora", u"C:\\cassa\\dati\\Temp", false},
        {u"C:\\cassa\\dati\\Temp\\Numora", u"\\\\cassa\\dati\\Temp", false},
        // An 8.3 name is another name: the frame makes both long first.
        {u"C:\\Users\\MARIOR~1\\AppData\\Local\\Temp\\Numora", u"C:\\Users\\Mario Rossi\\AppData\\Local\\Temp", false},
        // A whole drive or share for a temporary folder (TMP=D:\), however
        // written, holds every program on it.
        {u"D:\\Numora", u"D:\\", false},
        {u"D:\\Numora", u"d:", false},
        {u"D:\\Numora", u"D:/", false},
        {u"D:\\Numora", u"\\\\?\\D:\\", false},
        {u"D:\\", u"D:\\", false},
        {u"\\\\cassa\\dati\\Numora", u"\\\\cassa\\dati\\", false},
        {u"\\\\cassa\\dati\\Numora", u"\\\\?\\UNC\\cassa\\dati", false},
        {u"C:\\Numora", u"\\", false},
        // One name below a drive's root is a folder.
        {u"D:\\Dati\\Numora", u"D:\\Dati", true},
#else
        // "//" is "/"; "\" is part of a name.
        {u"//home/mario/tmp/Numora", u"/home/mario/tmp", true},
        {u"/home/mario/tmp\\Numora", u"/home/mario/tmp", false},
        {u"/home/mario/tmp/Numora", u"/home/mario/tmp\\", false},
        {u"/C:/Numora", u"/C:", true},  // no drives here
#endif
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(RunsFromTemporaryFolder(c.program, c.temporary), c.runsFrom)
            << Shown(c.program) << " in " << Shown(c.temporary);
    }
}

}  // namespace
}  // namespace win32
