// A DLL someone left beside the program under a system DLL's name: it
// exports nothing, and does nothing when loaded. Its path, once loaded, is
// how the DLL search test sees that it was.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
