// Top-level windows listed in <root>/user/windows for the other processes of
// the root: a first line "next <hex>" with the handle the next block of
// handles starts at, then one line "<handle> <owner> <instance>" (hexadecimal)
// for each top-level window that exists. Every process reads the file under
// <root>/user/.windows.lock. The windows themselves are records of the process
// (user/); the test windows of plt/window.h are windows of a built-in class.
#include "windows.h"

#include "plt/root.h"
#include "plt/window.h"
#include "root/root_lock.h"
#include "user_internal.h"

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

}  // namespace

void user_ListWindow(uint64_t handle, uint64_t owner, uint64_t instance)
{
    WindowLock lock;
    WindowTable table = LoadWindows();
    for (WindowRecord &w : table.windows)
        if (w.handle == handle) {
            w.parent = owner;
            w.instance = instance;
            SaveWindows(table);
            return;
        }
    table.windows.push_back({handle, owner, instance});
    SaveWindows(table);
}

void user_UnlistWindow(uint64_t handle)
{
    WindowLock lock;
    WindowTable table = LoadWindows();
    std::vector<WindowRecord> kept;
    for (const WindowRecord &w : table.windows)
        if (w.handle != handle)
            kept.push_back(w);
    if (kept.size() != table.windows.size()) {
        table.windows = kept;
        SaveWindows(table);
    }
}

bool user_ListedWindow(uint64_t handle, uint64_t *owner, uint64_t *instance)
{
    WindowLock lock;
    WindowTable table = LoadWindows();
    const WindowRecord *w = FindWindow(table, handle);
    if (!w)
        return false;
    *owner = w->parent;
    *instance = w->instance;
    return true;
}

uint64_t user_ReserveHandles(uint64_t count)
{
    if (WindowDir().empty())
        return 0;
    WindowLock lock;
    WindowTable table = LoadWindows();
    uint64_t first = table.next;
    table.next += count * kHandleStep;
    if (!SaveWindows(table))
        return 0;
    return first;
}

// The window procedure of test windows: the default handling.
namespace {
LRESULT CALLBACK TestWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
const char16_t kTestClass[] = u"BrennaTestWindow";
}  // namespace

// Makes a window below parent (or top-level) and answers its new handle.
HWND plt_CreateTestWindow(HWND parent, HINSTANCE instance)
{
    if (WindowDir().empty())
        return nullptr;
    WNDCLASSW wc{};
    if (!GetClassInfoW(instance, kTestClass, &wc)) {
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = kTestClass;
        if (!RegisterClassW(&wc))
            return nullptr;
    }
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    return CreateWindowExW(0, kTestClass, u"", style, 0, 0, 100, 100, parent, nullptr, instance, nullptr);
}

// Destroys a window with its children and grandchildren.
bool plt_DestroyTestWindow(HWND window)
{
    return IsWindow(window) && DestroyWindow(window);
}

// Gives an existing window another module instance.
bool plt_SetTestWindowInstance(HWND window, HINSTANCE instance)
{
    if (!IsWindow(window))
        return false;
    SetWindowLongPtrW(window, GWLP_HINSTANCE, (LONG_PTR)instance);
    return GetWindowLongPtrW(window, GWLP_HINSTANCE) == (LONG_PTR)instance;
}
