// Orvanta.exe: the orvanta edition on the Win32 frame.
#include <windows.h>

#include "editions/orvanta/orvanta_rules.h"
#include "win32/frame.h"
#include "win32/program_folder.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Before anything can load a DLL by name.
    (void)win32::SystemDllsOnly();
    if (!win32::ProgramFolderAccepted())
        return 0;
    return win32::RunTill(instance, orvanta::kRules);
}
