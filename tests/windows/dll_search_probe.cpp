// Where a DLL asked for by name comes from once a program has called what
// every Windows program here calls first (win32::SystemDllsOnly):
//
//   dll_search_probe [unguarded] <dll name>...
//
// Writes, for each name, the file it was loaded from (or "not loaded"), one
// a line. "unguarded" skips the call, as a program without it would.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "win32/program_folder.h"

int wmain(int argc, wchar_t** argv)
{
    int first = 1;
    if (argc > 1 && std::wcscmp(argv[1], L"unguarded") == 0)
        first = 2;
    else if (!win32::SystemDllsOnly())
        std::printf("SetDefaultDllDirectories missing\n");
    for (int i = first; i < argc; ++i) {
        const HMODULE module = LoadLibraryW(argv[i]);
        wchar_t file[32768] = {};
        if (module == nullptr || GetModuleFileNameW(module, file, 32768) == 0)
            std::printf("not loaded\n");
        else
            std::printf("%ls\n", file);
    }
    return 0;
}
