#include "win32/program_folder.h"

#include <windows.h>

#include <string>

#include "archive/archive_file.h"
#include "win32/temporary_folder.h"

namespace win32 {
namespace {

// The long form of an existing path: GetTempPathW gives 8.3 names where the
// user's name is long, while the program path comes in long names.
std::wstring LongPath(const std::wstring& path)
{
    std::wstring result(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetLongPathNameW(path.c_str(), result.data(), static_cast<DWORD>(result.size()));
        if (n == 0)
            return path;
        if (n < result.size()) {
            result.resize(n);
            return result;
        }
        result.resize(n);
    }
}

std::u16string U16(const std::wstring& text)
{
    return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string ProgramFilePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return U16(path);
        }
        path.resize(path.size() * 2);
    }
}

bool ProgramFolderAccepted()
{
    std::wstring temp(MAX_PATH + 1, L'\0');
    const DWORD n = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    if (n == 0 || n >= temp.size())
        return true;  // no temporary folder to compare with
    temp.resize(n);
    const std::u16string program = ProgramFilePath();
    const std::u16string folder =
        archive::SplitProgramPath(U16(LongPath(std::wstring(program.begin(), program.end())))).folder;
    if (!RunsFromTemporaryFolder(folder, U16(LongPath(temp))))
        return true;
    const std::wstring text =
        L"Il programma è stato avviato da una cartella temporanea:\n\n" + std::wstring(folder.begin(), folder.end()) +
        L"\n\nSuccede quando lo si apre direttamente dal file zip. Windows svuota questa cartella, e con essa "
        L"l'archivio che REGISTRA scrive accanto al programma: le conte andrebbero perse.\n\n"
        L"Estrarre prima tutta la cartella dallo zip (per esempio in Documenti), oppure installare Numora con il "
        L"programma di installazione, e avviarlo da lì.\n\nContinuare comunque?";
    return MessageBoxW(nullptr, text.c_str(), L"Cartella temporanea", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
           IDYES;
}

}  // namespace win32
