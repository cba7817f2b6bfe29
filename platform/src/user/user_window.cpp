// Windows as records in <root>/user/windows: a first line "next <hex>" with the
// handle the next window takes, then one line "<handle> <parent> <instance>"
// (hexadecimal) for each window that exists. Every copy of this layer reads the
// file under <root>/user/.windows.lock, so all modules see the same windows.
#include "windows.h"

#include "plt/root.h"
#include "plt/window.h"
#include "root/root_lock.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const uint64_t kFirstHandle = 0x10010;
const uint64_t kHandleStep = 16;

struct WindowRecord {
    uint64_t handle;
    uint64_t parent;
    uint64_t instance;
};

struct WindowTable {
    uint64_t next;
    std::vector<WindowRecord> windows;
};

// Folder of the windows file, "" without a root.
std::string WindowDir()
{
    std::string root = plt_RootDir();
    return root.empty() ? root : root + "/user";
}

// Exclusive lock between every copy of the layer.
class WindowLock : public PltFileLock {
public:
    WindowLock() : PltFileLock(WindowDir(), ".windows.lock") {}
};

// Reads the table; a missing or damaged file reads as no windows (a damaged
// "next" line keeps the first handle from being below any listed one).
WindowTable LoadWindows()
{
    WindowTable table{kFirstHandle, {}};
    std::string dir = WindowDir();
    std::string text;
    if (dir.empty() || !plt_ReadFile(dir + "/windows", text))
        return table;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        unsigned long long a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str(), "next %llx", &a) == 1) {
            if (a > table.next)
                table.next = a;
        } else if (std::sscanf(line.c_str(), "%llx %llx %llx", &a, &b, &c) == 3) {
            table.windows.push_back({a, b, c});
            if (a + kHandleStep > table.next)
                table.next = a + kHandleStep;
        }
    }
    return table;
}

// Writes the table back; false when it cannot be written.
bool SaveWindows(const WindowTable &table)
{
    std::string dir = WindowDir();
    if (dir.empty())
        return false;
    std::string text;
    char line[80];
    std::snprintf(line, sizeof line, "next %" PRIx64 "\n", table.next);
    text += line;
    for (const WindowRecord &w : table.windows) {
        std::snprintf(line, sizeof line, "%" PRIx64 " %" PRIx64 " %" PRIx64 "\n", w.handle, w.parent, w.instance);
        text += line;
    }
    return plt_WriteFileAtomic(dir + "/windows", text);
}

// The record of a handle in the table, or null.
const WindowRecord *FindWindow(const WindowTable &table, uint64_t handle)
{
    if (handle == 0)
        return nullptr;
    for (const WindowRecord &w : table.windows)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

// The window's record copied out; false (with ERROR_INVALID_WINDOW_HANDLE set)
// when the handle names no window.
bool LookupWindow(HWND hWnd, WindowRecord *out)
{
    WindowLock lock;
    WindowTable table = LoadWindows();
    const WindowRecord *w = FindWindow(table, (uint64_t)(uintptr_t)hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *out = *w;
    return true;
}

} // namespace

// No window of this stand-in is ever active.
HWND WINAPI GetActiveWindow()
{
    return nullptr;
}

// TRUE when the handle names a window that exists now.
BOOL WINAPI IsWindow(HWND hWnd)
{
    WindowLock lock;
    WindowTable table = LoadWindows();
    return FindWindow(table, (uint64_t)(uintptr_t)hWnd) ? TRUE : FALSE;
}

// The parent of a window, null for a top-level one or no window.
HWND WINAPI GetParent(HWND hWnd)
{
    WindowRecord w;
    if (!LookupWindow(hWnd, &w))
        return nullptr;
    return (HWND)(uintptr_t)w.parent;
}

// A window's instance or parent field.
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    WindowRecord w;
    if (!LookupWindow(hWnd, &w))
        return 0;
    switch (nIndex) {
    case GWLP_HINSTANCE:
        return (LONG_PTR)w.instance;
    case GWLP_HWNDPARENT:
        return (LONG_PTR)w.parent;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Makes a window below parent (or top-level) and answers its new handle.
HWND plt_CreateTestWindow(HWND parent, HINSTANCE instance)
{
    WindowLock lock;
    if (WindowDir().empty())
        return nullptr;
    WindowTable table = LoadWindows();
    uint64_t parentValue = (uint64_t)(uintptr_t)parent;
    if (parentValue != 0 && !FindWindow(table, parentValue))
        return nullptr;
    WindowRecord w{table.next, parentValue, (uint64_t)(uintptr_t)instance};
    table.next += kHandleStep;
    table.windows.push_back(w);
    if (!SaveWindows(table))
        return nullptr;
    return (HWND)(uintptr_t)w.handle;
}

// Destroys a window with its children and grandchildren.
bool plt_DestroyTestWindow(HWND window)
{
    WindowLock lock;
    WindowTable table = LoadWindows();
    uint64_t handle = (uint64_t)(uintptr_t)window;
    if (!FindWindow(table, handle))
        return false;
    std::vector<uint64_t> doomed{handle};
    for (size_t i = 0; i < doomed.size(); ++i)
        for (const WindowRecord &w : table.windows)
            if (w.parent == doomed[i])
                doomed.push_back(w.handle);
    std::vector<WindowRecord> kept;
    for (const WindowRecord &w : table.windows) {
        bool gone = false;
        for (uint64_t d : doomed)
            gone = gone || w.handle == d;
        if (!gone)
            kept.push_back(w);
    }
    table.windows = kept;
    return SaveWindows(table);
}

// Gives an existing window another module instance.
bool plt_SetTestWindowInstance(HWND window, HINSTANCE instance)
{
    WindowLock lock;
    WindowTable table = LoadWindows();
    for (WindowRecord &w : table.windows)
        if (w.handle == (uint64_t)(uintptr_t)window) {
            w.instance = (uint64_t)(uintptr_t)instance;
            return SaveWindows(table);
        }
    return false;
}
