// Stand-in of the maker's colour engine "brcolor.dll": checks and logs every
// call, and changes the pixels it converts by an amount computed from the
// whole series that its first pass examined, so that a test sees which images
// were examined together.
//
// A handle comes from LUM_LoadLUM32 for a readable data file whose first line
// starts with "BRCOLOR CDT"; handles are numbered from 1 in each process. A
// series runs LUM_CreateParam_Begin32, LUM_CreateParam32 for each image,
// LUM_CreateParam_End32, LUM_ColorConvert32 for each image, LUM_DeleteParam32
// (which may come at any time and ends any series). The amount is
// 1 + (16 x images + rows) mod 255, images and rows being the count and the
// summed heights of the images examined; each converted byte b becomes
// (b + amount) mod 256. Calls out of this order or with bad arguments answer 3
// and log a "# violation" line.
//
// Switches (system settings of the root):
//   brcolor_log      Windows path of the call log (appended, one line a call)
//   brcolor_decline  "1": LUM_CreateParam_End32 declines every series (answers 1)
//   brcolor_fault    "LUM_Name:n[=value],...": the n-th call of LUM_Name,
//                    counted from the switch taking its value, does nothing
//                    and answers value (by default 0 for LUM_LoadLUM32, 2 for
//                    the others)
#include <windows.h>

#include "lum_library.h"
#include "mks_standin.h"

#include <plt/paths.h>
#include <plt/root.h>
#include <plt/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

enum LumState { kIdle, kExamining, kConverting, kDeclined };

struct LumEngine {
    DWORD images = 0;
    ULONGLONG rows = 0;
    INT mode = 0;
    LumState state = kIdle;
};

const char *const kNames[CLR_LUM_ENTRY_COUNT] = {
    "LUM_LoadLUM32",         "LUM_FreeLUM32",     "LUM_CreateParam_Begin32", "LUM_CreateParam32",
    "LUM_CreateParam_End32", "LUM_DeleteParam32", "LUM_ColorConvert32",
};
const INT kViolation = 3;
const char kDataMagic[] = "BRCOLOR CDT";
const char kPassSignature[] = "brcolor pass";

std::mutex g_lock;  // engines, log and fault counters
std::map<LUMHANDLE, LumEngine> g_engines;
LUMHANDLE g_nextHandle = 1;
MksFaultScript g_faults;

// Appends a line to the call log, if one is set.
void Log(const std::string &line)
{
    mks_AppendLog("brcolor_log", line);
}

// Counts the call; true with the scripted answer when its fault strikes.
bool Faulted(DWORD entry, LONGLONG *answer)
{
    return mks_Faulted(&g_faults, "brcolor_fault", kNames[entry], entry == CLR_LUM_LOAD ? 0 : 2, answer);
}

std::string Size(DWORD width, DWORD height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Logs the call with its answer and gives the answer back.
INT Answer(const std::string &call, INT answer, const std::string &note = "")
{
    Log(call + " -> " + std::to_string(answer) + note);
    return answer;
}

INT Violation(const std::string &call, const std::string &why)
{
    Log(call + " -> " + std::to_string(kViolation));
    Log("# violation: " + why);
    return kViolation;
}

// The amount of the series examined so far.
INT Amount(const LumEngine &e)
{
    return static_cast<INT>(1 + (16ull * e.images + e.rows) % 255);
}

// Whether the data file opens and starts with the magic.
bool ReadableDataFile(LPCWSTR path)
{
    if (!path)
        return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char head[sizeof kDataMagic - 1] = {};
    DWORD got = 0;
    BOOL read = ReadFile(file, head, sizeof head, &got, nullptr);
    CloseHandle(file);
    return read && got == sizeof head && std::memcmp(head, kDataMagic, sizeof head) == 0;
}

// Common head of the six calls on a handle: counts, fault and handle check.
// Answers true with *out set when the call is answered here.
bool Prologue(DWORD entry, LUMHANDLE handle, const std::string &call, LumEngine **engine, INT *out)
{
    LONGLONG scripted = 0;
    if (Faulted(entry, &scripted)) {
        *out = Answer(call, static_cast<INT>(scripted), " (fault)");
        return true;
    }
    auto it = g_engines.find(handle);
    if (it == g_engines.end()) {
        *out = Violation(call, std::string(kNames[entry]) + ": unknown handle");
        return true;
    }
    *engine = &it->second;
    return false;
}

std::string Call(DWORD entry, LUMHANDLE handle)
{
    return std::string(kNames[entry]) + " " + std::to_string(handle);
}

}  // namespace

extern "C" __declspec(dllexport) LUMHANDLE WINAPI LUM_LoadLUM32(LPCWSTR dataFile)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = std::string(kNames[CLR_LUM_LOAD]) + " " + (dataFile ? plt_ToUtf8(dataFile) : "(null)");
    LONGLONG scripted = 0;
    if (Faulted(CLR_LUM_LOAD, &scripted)) {
        Log(call + " -> " + std::to_string(scripted) + " (fault)");
        return static_cast<LUMHANDLE>(scripted);
    }
    if (!ReadableDataFile(dataFile)) {
        Log(call + " -> 0");
        return 0;
    }
    LUMHANDLE handle = g_nextHandle++;
    g_engines[handle] = LumEngine{};
    Log(call + " -> " + std::to_string(handle));
    return handle;
}

extern "C" __declspec(dllexport) INT WINAPI LUM_FreeLUM32(LUMHANDLE handle)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(CLR_LUM_FREE, handle);
    LumEngine *engine = nullptr;
    INT out = 0;
    if (Prologue(CLR_LUM_FREE, handle, call, &engine, &out))
        return out;
    if (engine->state != kIdle)
        return Violation(call, "LUM_FreeLUM32: a series is still open");
    g_engines.erase(handle);
    return Answer(call, LUM_OK);
}

extern "C" __declspec(dllexport) INT WINAPI LUM_CreateParam_Begin32(LUMHANDLE handle, INT mode, LumPassRecord *pass)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(CLR_LUM_BEGIN, handle) + " mode " + std::to_string(mode);
    LumEngine *engine = nullptr;
    INT out = 0;
    if (Prologue(CLR_LUM_BEGIN, handle, call, &engine, &out))
        return out;
    if (!pass)
        return Violation(call, "LUM_CreateParam_Begin32: no pass record");
    if (engine->state != kIdle)
        return Violation(call, "LUM_CreateParam_Begin32: the last series was not deleted");
    // The whole record is the engine's: writing all of it shows that it is there.
    std::memset(pass->bytes, 0x5A, sizeof pass->bytes);
    std::memcpy(pass->bytes, kPassSignature, sizeof kPassSignature);
    *engine = LumEngine{};
    engine->mode = mode;
    engine->state = kExamining;
    return Answer(call, LUM_OK);
}

extern "C" __declspec(dllexport) INT WINAPI
    LUM_CreateParam32(LUMHANDLE handle, const BYTE *pixels, DWORD width, DWORD height)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(CLR_LUM_EXAMINE, handle) + " " + Size(width, height);
    LumEngine *engine = nullptr;
    INT out = 0;
    if (Prologue(CLR_LUM_EXAMINE, handle, call, &engine, &out))
        return out;
    if (engine->state != kExamining)
        return Violation(call, "LUM_CreateParam32: no first pass is open");
    if (!pixels || width == 0 || height == 0)
        return Violation(call, "LUM_CreateParam32: no pixels");
    // Every pixel is read, as an engine that examines the picture would.
    ULONGLONG sum = 0;
    for (ULONGLONG i = 0, n = 3ull * width * height; i < n; ++i)
        sum += pixels[i];
    (void)sum;
    engine->images++;
    engine->rows += height;
    return Answer(call, LUM_OK);
}

extern "C" __declspec(dllexport) INT WINAPI LUM_CreateParam_End32(LUMHANDLE handle)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(CLR_LUM_END, handle);
    LumEngine *engine = nullptr;
    INT out = 0;
    if (Prologue(CLR_LUM_END, handle, call, &engine, &out))
        return out;
    if (engine->state != kExamining)
        return Violation(call, "LUM_CreateParam_End32: no first pass is open");
    std::string seen = " (images " + std::to_string(engine->images) + ", rows " + std::to_string(engine->rows) + ")";
    if (plt_GetSetting("brcolor_decline") == "1") {
        engine->state = kDeclined;
        return Answer(call, LUM_DECLINED, seen);
    }
    engine->state = kConverting;
    return Answer(call, LUM_OK, seen);
}

extern "C" __declspec(dllexport) INT WINAPI LUM_DeleteParam32(LUMHANDLE handle)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(CLR_LUM_DELETE, handle);
    LumEngine *engine = nullptr;
    INT out = 0;
    if (Prologue(CLR_LUM_DELETE, handle, call, &engine, &out))
        return out;
    *engine = LumEngine{};
    return Answer(call, LUM_OK);
}

extern "C" __declspec(dllexport) INT WINAPI
    LUM_ColorConvert32(LUMHANDLE handle, const BYTE *in, BYTE *out, DWORD width, DWORD height)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(CLR_LUM_CONVERT, handle) + " " + Size(width, height);
    LumEngine *engine = nullptr;
    INT answer = 0;
    if (Prologue(CLR_LUM_CONVERT, handle, call, &engine, &answer))
        return answer;
    if (engine->state != kConverting)
        return Violation(call, "LUM_ColorConvert32: no examined series to convert");
    if (!in || !out || width == 0 || height == 0)
        return Violation(call, "LUM_ColorConvert32: no pixels");
    INT amount = Amount(*engine);
    for (ULONGLONG i = 0, n = 3ull * width * height; i < n; ++i)
        out[i] = static_cast<BYTE>(in[i] + amount);
    return Answer(call, LUM_OK, " (amount " + std::to_string(amount) + ")");
}
