// Kernel object handles: a table from handle value to object and its close function.
#include "plt/handles.h"
#include "windows.h"

#include <map>
#include <mutex>

namespace {

struct Entry {
    PltHandleKind kind;
    void *object;
    PltCloseFn close;
};

std::mutex g_lock;
std::map<uintptr_t, Entry> g_table;
// Handle values grow by 4, like Windows', and start well above the pseudo-handles.
uintptr_t g_next = 0x1000;

} // namespace

HANDLE plt_NewHandle(PltHandleKind kind, void *object, PltCloseFn close)
{
    std::lock_guard<std::mutex> lock(g_lock);
    uintptr_t value = g_next;
    g_next += 4;
    g_table[value] = Entry{kind, object, close};
    return reinterpret_cast<HANDLE>(value);
}

void *plt_HandleObject(HANDLE h, PltHandleKind kind)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_table.end() || it->second.kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.object;
}

int plt_HandleKind(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(h));
    return it == g_table.end() ? 0 : it->second.kind;
}

size_t plt_OpenHandleCount(int kind)
{
    std::lock_guard<std::mutex> lock(g_lock);
    size_t n = 0;
    for (const auto &e : g_table)
        if (kind == 0 || e.second.kind == kind)
            ++n;
    return n;
}

// Closes a handle: the object goes when its close function runs. The process and
// thread pseudo-handles ((HANDLE)-1 and -2) close successfully and do nothing, as on Windows.
BOOL WINAPI CloseHandle(HANDLE h)
{
    LONG_PTR value = reinterpret_cast<LONG_PTR>(h);
    if (value == -1 || value == -2)
        return TRUE;
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_table.find(reinterpret_cast<uintptr_t>(h));
        if (it == g_table.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        entry = it->second;
        g_table.erase(it);
    }
    if (entry.close)
        entry.close(entry.object);
    return TRUE;
}
