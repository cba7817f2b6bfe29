// A module named with an entry that it does not define: the C runtime's default
// DllMain is linked in its place.
#include <windows.h>

extern "C" __declspec(dllexport) INT WINAPI ExportCheckListed()
{
    return 1;
}
