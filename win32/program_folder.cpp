#include "win32/program_folder.h"

#include <windows.h>

#include <string>

#include "archive/archive_file.h"
#include "archive/os/os.h"
#include "win32/temporary_folder.h"

namespace win32 {
namespace {

// The long form of an existing path: GetTempPathW gives 8.3 names where the
// user's name is long, while the program path comes in long names.
std::wstring LongPath(const std::wstring& path)
{
    std::wstring result(MAX_PATH, L'\0');
    for (;;) {
        // On success n excludes the terminator; when the buffer is too small n includes it. A
        // 300-character path in the 260-unit buffer gives 301, and the second pass then returns
        // 300, which fits.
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

bool SystemDllsOnly()
{
    // Found by name: a static import of it would keep the program from
    // starting at all where it is missing.
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set = kernel ? reinterpret_cast<SetDirectories>(
                                  reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                            : nullptr;
    return set && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::filesystem::path ProgramFilePath()
{
    return archive::os::ProgramFile();
}

bool ProgramFolderAccepted()
{
    std::wstring temp(MAX_PATH + 1, L'\0');
    const DWORD n = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    if (n == 0 || n >= temp.size())
        return true;  // no temporary folder to compare with
    temp.resize(n);
    const std::filesystem::path program = ProgramFilePath();
    if (program.empty())
        return true;  // REGISTRA says so itself
    const std::filesystem::path folder = archive::SplitProgramPath(LongPath(program.native())).folder;
    if (!RunsFromTemporaryFolder(folder.u16string(), U16(LongPath(temp))))
        return true;
    const std::wstring text =
        L"Il programma è stato avviato da una cartella temporanea:\n\n" + folder.native() +
        L"\n\nSuccede quando lo si apre direttamente dal file zip. Windows svuota questa cartella, e con essa "
        L"l'archivio che REGISTRA scrive accanto al programma: le conte andrebbero perse.\n\n"
        L"Estrarre prima tutta la cartella dallo zip (per esempio in Documenti), oppure installare Numora con il "
        L"programma di installazione, e avviarlo da lì.\n\nContinuare comunque?";
    return MessageBoxW(nullptr, text.c_str(), L"Cartella temporanea", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
           IDYES;
}

}  // namespace win32
