#include "archive/temporary_folder.h"

#include <string>

#include <gtest/gtest.h>

namespace archive {
namespace {

struct FolderCase {
    std::u16string folder;
    std::u16string parent;
    bool liesIn;
};

// An Explorer copy of a program opened inside a zip, against the user's
// temporary folder as Windows gives it (with its trailing "\").
constexpr char16_t kTemp[] = u"C:\\Users\\Mario\\AppData\\Local\\Temp\\";

TEST(LiesInTest, ProgramFolderAgainstTemporaryFolder)
{
    const FolderCase cases[] = {
        // Inside, at any depth, and the folder itself.
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp\\Temp1_Numora-1.0.0.1-win64.zip\\Numora-1.0.0.1-win64", kTemp, true},
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp", kTemp, true},
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp\\", kTemp, true},
        // A name that only begins like the folder's last one is beside it.
        {u"C:\\Users\\Mario\\AppData\\Local\\Temp2\\Numora", kTemp, false},
        {u"C:\\Temp2", u"C:\\Temp", false},
        {u"C:\\Temporanei\\Numora", u"C:\\Temp\\", false},
        // Above it, beside it, elsewhere.
        {u"C:\\Users\\Mario\\AppData\\Local", kTemp, false},
        {u"C:\\Users\\Mario\\AppData\\Local\\Programs\\Numora", kTemp, false},
        {u"D:\\Users\\Mario\\AppData\\Local\\Temp\\Numora", kTemp, false},
        {u"C:\\Users\\Maria\\AppData\\Local\\Temp\\Numora", kTemp, false},
        // Letters without regard to case, accented ones too; "/" as "\".
        {u"c:\\users\\MARIO\\appdata\\LOCAL\\temp\\numora", kTemp, true},
        {u"C:\\Users\\NICCOLÒ\\Temp\\Numora", u"C:\\Users\\Niccolò\\Temp", true},
        {u"C:\\Users\\ŁUKASZ\\Temp\\Numora", u"C:\\Users\\łukasz\\Temp", true},
        {u"C:\\Users\\Niccolo\\Temp\\Numora", u"C:\\Users\\Niccolò\\Temp", false},
        {u"C:/Users/Mario/AppData/Local/Temp/Numora", kTemp, true},
        // Separators doubled or at the end.
        {u"C:\\Users\\\\Mario\\AppData\\Local\\Temp\\\\Numora\\", kTemp, true},
        {u"C:\\Temp\\Numora", u"C:\\Temp\\\\", true},
        // The long-path prefix on either side.
        {u"\\\\?\\C:\\Users\\Mario\\AppData\\Local\\Temp\\Numora", kTemp, true},
        {u"C:\\Temp\\Numora", u"\\\\?\\C:\\Temp", true},
        // A share is not a drive's folder of the same names.
        {u"\\\\cassa\\Temp\\Numora", u"\\\\cassa\\Temp", true},
        {u"\\\\cassa\\Temp\\Numora", u"C:\\cassa\\Temp", false},
        {u"C:\\cassa\\Temp\\Numora", u"\\\\cassa\\Temp", false},
        // An 8.3 name is another name: the frame makes both long first.
        {u"C:\\Users\\MARIOR~1\\AppData\\Local\\Temp\\Numora", u"C:\\Users\\Mario Rossi\\AppData\\Local\\Temp", false},
        // No temporary folder known: nothing lies in it.
        {u"C:\\Numora", u"", false},
        {u"C:\\Numora", u"\\", false},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(LiesIn(c.folder, c.parent), c.liesIn)
            << std::string(c.folder.begin(), c.folder.end()) << " in " << std::string(c.parent.begin(), c.parent.end());
    }
}

}  // namespace
}  // namespace archive
