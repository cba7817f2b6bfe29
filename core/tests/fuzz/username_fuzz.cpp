// Fuzz target of the user name the job header and the per-user records take:
// the logon user's name, or, for the system account, Winlogon's default user
// name from the registry. Byte 0 picks the logon name (the system account or
// the input's text) and the value's type, byte 1 the buffer's capacity; the
// rest is the value's bytes. The name read stays within the buffer and ends.
#include "fuzz_printer_testing.h"

#include "utl.h"

#include "plt/registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 12)
        return 0;
    fuzzprinter::Get();
    static const DWORD kTypes[4] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_MULTI_SZ};
    BYTE pick = data[0];
    DWORD capacity = 1 + data[1];
    data += 2;
    size -= 2;
    HKEY key = nullptr;
    if (plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"),
                             true, &key) != ERROR_SUCCESS)
        std::abort();
    RegSetValueExW(key, TEXT("DefaultUserName"), 0, kTypes[pick & 3], data, static_cast<DWORD>(size));
    RegCloseKey(key);
    std::string logon = "System";
    if (pick & 4)
        logon.assign(reinterpret_cast<const char *>(data), size < 64 ? size : 64);
    plt_SetSetting("user", logon);
    std::vector<WCHAR> buffer(capacity + 1, 0xBEEF);
    LPWSTR name = utl_GetLogonUserName(buffer.data(), capacity);
    if (buffer[capacity] != 0xBEEF)
        std::abort();  // written past the buffer
    if (name && (name < buffer.data() || name >= buffer.data() + capacity))
        std::abort();
    bool ended = false;
    for (DWORD i = 0; i < capacity && !ended; ++i)
        ended = buffer[i] == 0;
    if (!ended)
        std::abort();  // the name does not end within the buffer
    return 0;
}
