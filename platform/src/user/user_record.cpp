// The process record of windows, classes and threads, shared by every copy of
// the layer; handles, class lookup, injected failures and the test reset.
#include "user_internal.h"

#include "plt/root.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Keeps one record of windows, classes, threads and test settings for the process and hands it out
// through user_Shared. The first copy to load makes the record and publishes its process id and
// address in an environment variable; a later copy reads the variable, checks the record and
// caches the pointer in g_user. user_ResetRecord empties the record in place, so these cached
// pointers stay valid.
const unsigned kMagic = 0x55535231u;  // "USR1"
const char kEnvName[] = "BRENNA_PLT_USER";
const uint64_t kHandleStep = 16;
const uint64_t kHandleBlock = 256;  // handles taken from the root's counter at a time
UsrShared *g_user = nullptr;

UsrWindowPtr NewWindow()
{
    return std::make_shared<UsrWindow>();
}

// Attach while the library loads, under the loader's lock, so that two copies
// never make the record at once.
struct UserAttachAtLoad {
    UserAttachAtLoad()
    {
        user_Shared();
    }
} g_userAttachAtLoad;

}  // namespace

UsrShared &user_Shared()
{
    if (g_user)
        return *g_user;
    if (const char *text = std::getenv(kEnvName)) {
        long long pid = 0;
        unsigned long long address = 0;
        // The process id must match because a child process inherits the variable, while the
        // address means something only in the process that wrote it.
        if (std::sscanf(text, "%lld:%llx", &pid, &address) == 2 && pid == (long long)getpid() && address) {
            auto *found = reinterpret_cast<UsrShared *>(address);
            if (found->magic == kMagic && found->recordSize == sizeof(UsrShared))
                return *(g_user = found);
        }
    }
    auto *made = new UsrShared();
    made->magic = kMagic;
    made->recordSize = sizeof(UsrShared);
    made->newWindow = NewWindow;
    // The record is passed in because neither g_user nor the variable is set yet: a call to
    // user_Shared from here would make a second record.
    user_RegisterBuiltins(*made);
    char value[64];
    std::snprintf(value, sizeof value, "%lld:%llx", (long long)getpid(),
                  (unsigned long long)reinterpret_cast<uintptr_t>(made));
    setenv(kEnvName, value, 1);
    return *(g_user = made);
}

UsrWindowPtr user_Peek(HWND hWnd)
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    auto found = s.windows.find((uint64_t)(uintptr_t)hWnd);
    if (found == s.windows.end() || found->second->destroyed)
        return nullptr;
    return found->second;
}

UsrWindowPtr user_Find(HWND hWnd)
{
    UsrWindowPtr w = user_Peek(hWnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

UsrThread &user_ThreadOf(DWORD thread)
{
    return user_Shared().threads[thread];
}

UsrThread &user_Thread()
{
    return user_ThreadOf(GetCurrentThreadId());
}

uint64_t user_NewHandle()
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    std::string root = plt_RootDir();
    if (root.empty())
        return 0;
    // A new block is taken when the root changes or the block is used up. A block from 0x10010
    // ends at 0x10010 + 256 * 16 = 0x11010, so its last handle is 0x11000.
    if (s.blockRoot != root || s.blockNext >= s.blockEnd) {
        uint64_t first = user_ReserveHandles(kHandleBlock);
        if (!first)
            return 0;
        s.blockRoot = root;
        s.blockNext = first;
        s.blockEnd = first + kHandleBlock * kHandleStep;
    }
    uint64_t h = s.blockNext;
    s.blockNext += kHandleStep;
    return h;
}

bool user_TakeFailure(PltUserCall call)
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    int &n = s.failCount[call];
    // Counts down to the failing call: with 3, two calls pass, the third fails with the stored
    // error, and the count rests at 0, which means no failure is set.
    if (n == 0 || --n != 0)
        return false;
    SetLastError(s.failError[call]);
    return true;
}

void plt_FailUserCall(PltUserCall call, int count, DWORD error)
{
    if (call < 0 || call >= PLT_USER_CALL_COUNT)
        return;
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    s.failCount[call] = count < 0 ? 0 : count;
    s.failError[call] = error;
}

void plt_SetDialogFontMeasure(bool zero)
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    s.measureZero = zero;
}

size_t plt_WindowCount()
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    size_t n = 0;
    for (const auto &w : s.windows)
        n += w.second->destroyed ? 0 : 1;
    return n;
}

std::u16string user_Lower(std::u16string s)
{
    for (char16_t &c : s)
        if (c >= u'A' && c <= u'Z')
            c = (char16_t)(c + 32);
    return s;
}

// The capacity counts the ending zero and must be at least 1. "Button" into 4 characters gives
// "But" and returns 3.
size_t user_CopyText(const std::u16string &text, WCHAR *buffer, size_t capacity)
{
    size_t n = std::min(text.size(), capacity - 1);
    std::copy(text.begin(), text.begin() + (long)n, buffer);
    buffer[n] = 0;
    return n;
}

bool user_SameText(const std::u16string &a, const std::u16string &b)
{
    return a.size() == b.size() && user_Lower(a) == user_Lower(b);
}

const UsrClass *user_FindClass(const std::u16string &name, HINSTANCE instance)
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    const UsrClass *system = nullptr;
    for (const UsrClass &c : s.classes) {
        if (!user_SameText(c.name, name))
            continue;
        // A class of the asking instance wins at once; the first match without an instance or with
        // CS_GLOBALCLASS is kept as the fallback. The pointer leads into s.classes and holds until
        // that list changes.
        if (c.instance && c.instance == instance)
            return &c;
        if (!c.instance || (c.style & CS_GLOBALCLASS))
            system = system ? system : &c;
    }
    return system;
}

// Puts the record back as a new process has it: no windows, no focus, no
// posted messages, no injected failures, and only the built-in classes.
void user_ResetRecord()
{
    UsrShared &s = user_Shared();
    UsrLock hold(s.lock);
    // Holders of a UsrWindowPtr keep the object after the map is cleared, so the mark tells them
    // the window is gone.
    for (auto &w : s.windows)
        w.second->destroyed = true;
    s.windows.clear();
    s.threads.clear();
    std::vector<UsrClass> kept;
    for (const UsrClass &c : s.classes)
        if (c.kind != USR_KIND_NONE)
            kept.push_back(c);
    s.classes = kept;
    s.blockRoot.clear();
    s.blockNext = s.blockEnd = 0;
    for (int i = 0; i < PLT_USER_CALL_COUNT; ++i)
        s.failCount[i] = 0;
    s.measureZero = false;
}
