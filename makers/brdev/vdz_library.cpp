// Stand-in of the maker's device-access library "brdev.dll": answers a
// printer's configuration from a text file per port and checks and logs every
// call.
//
// VIDIZA_OpenDevice gives a handle; VIDIZA_SetAttribute takes "_VIDIZA_LangId"
// and "_VIDIZA_Mode" (16-bit values) and "_VIDIZA_EWSTryAddress" (ANSI text);
// VIDIZA_SelectDevice reads the device file of its port; the VIDIZA_GetValue
// calls answer from that file; VIDIZA_CloseDevice ends the handle. Handles are
// numbered from 1 in each loaded instance of the library, a tag of the
// instance in the high bits: a handle of another instance, one after its close, a read before
// the device is chosen or a call with a null argument answers 3 and logs a
// "# violation" line. A value the file does not hold answers 1.
//
// The device file of port P is "C:\brdev\P.txt" of the system root, P with
// every character but letters, digits, '-', '_' and '.' made '_' ("LPT1:" is
// "LPT1_.txt"). One entry a line; blank lines and lines starting with '#' are
// skipped:
//   address TEXT               "_VIDIZA_NetworkAddress", index 0 (rest of line)
//   bool NAME INDEX VALUE      for VIDIZA_GetValueBoolean (0 or 1)
//   int NAME INDEX VALUE       for VIDIZA_GetValueInteger (signed decimal)
//   uint NAME INDEX VALUE      for VIDIZA_GetValueUInteger (decimal or 0x hex)
//   string NAME INDEX TEXT     for VIDIZA_GetValueString (rest of line); a text
//                              of 256 bytes or more is answered as its first
//                              256 bytes without a NUL
//   tray ID DIRECTION FEED XFEED CAPACITY MEDIATYPE MODELNAME
//                              the next tray (indexes from 0): integers
//                              "InputTrayIndex", "InputTrayMediaDirection",
//                              "InputTrayMediaDimFeedDirChosen",
//                              "InputTrayMediaDimXFeedDirChosen",
//                              "InputTrayMaxCapacityInSheets", strings
//                              "InputTrayMediaType", "InputTrayModelName"
//                              ("-" for an empty text, no spaces); integer
//                              "NumberOfInputTray" (index 0) is the count of
//                              tray lines unless an int line gives it
// A missing file makes VIDIZA_SelectDevice answer 5; a damaged line (unknown
// kind, missing field, bad number) answers 4 with a "# device file" log line.
//
// Switches (system settings of the root):
//   brdev_log     Windows path of the call log (appended, one line a call)
//   brdev_fault   "VIDIZA_Name:n[=value],...": the n-th call of VIDIZA_Name,
//                 counted from the switch taking its value, does nothing and
//                 answers value (by default 0 for VIDIZA_OpenDevice, 2 for the
//                 others)
#include <windows.h>

#include "mks_standin.h"
#include "vdz_library.h"

#include <plt/paths.h>
#include <plt/root.h>
#include <plt/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

namespace {

enum Kind { kBoolean, kInteger, kUInteger, kString };

// A value of the device: by name, index and kind.
using ValueKey = std::tuple<std::string, WORD, int>;

struct Device {
    std::map<ValueKey, std::string> values;  // numbers as parsed text, strings as given
};

struct Opening {
    bool selected = false;
    Device device;
};

const char *const kNames[VDZ_ENTRY_COUNT] = {
    "VIDIZA_OpenDevice",      "VIDIZA_SelectDevice",     "VIDIZA_SetAttribute",   "VIDIZA_GetValueBoolean",
    "VIDIZA_GetValueInteger", "VIDIZA_GetValueUInteger", "VIDIZA_GetValueString", "VIDIZA_CloseDevice",
};
const INT kAbsent = 1;
const INT kViolation = 3;
const INT kDamaged = 4;
const INT kNoFile = 5;
const int kInstanceShift = 20;

std::mutex g_lock;  // openings, log and fault counters
std::map<VIDIZAHANDLE, Opening> g_openings;
// The instance's tag: a load starts afresh, so the tag is drawn at random to
// differ from the tags of earlier loads.
VIDIZAHANDLE g_instance = 0;
VIDIZAHANDLE g_next = 1;
MksFaultScript g_faults;

void Log(const std::string &line)
{
    mks_AppendLog("brdev_log", line);
}

// Counts the call; true with the scripted answer when its fault strikes.
bool Faulted(DWORD entry, LONGLONG *answer)
{
    return mks_Faulted(&g_faults, "brdev_fault", kNames[entry], entry == VDZ_OPEN ? 0 : 2, answer);
}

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

std::string Text(LPCSTR s)
{
    return s ? std::string(s) : std::string("(null)");
}

std::string Call(DWORD entry, VIDIZAHANDLE handle)
{
    return std::string(kNames[entry]) + " " + std::to_string(handle);
}

// Common head of the calls on a handle: counts, fault and handle check.
// Answers true with *out set when the call is answered here.
bool Prologue(DWORD entry, VIDIZAHANDLE handle, const std::string &call, Opening **opening, INT *out)
{
    LONGLONG scripted = 0;
    if (Faulted(entry, &scripted)) {
        *out = Answer(call, static_cast<INT>(scripted), " (fault)");
        return true;
    }
    if ((handle >> kInstanceShift) != g_instance) {
        *out = Violation(call, std::string(kNames[entry]) + ": a handle of another instance");
        return true;
    }
    auto it = g_openings.find(handle);
    if (it == g_openings.end()) {
        *out = Violation(call, std::string(kNames[entry]) + ": unknown handle");
        return true;
    }
    *opening = &it->second;
    return false;
}

std::string DeviceFilePath(const std::string &port)
{
    std::string name;
    for (char c : port) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
        name += keep ? c : '_';
    }
    return "C:\\brdev\\" + name + ".txt";
}

bool ReadWhole(const std::string &path, std::string *text)
{
    std::u16string w = plt_FromUtf8(path);
    HANDLE file = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text->append(buffer, got);
    CloseHandle(file);
    return true;
}

bool ParseNumber(const std::string &s, Kind kind, std::string *out)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    if (kind == kInteger) {
        long long v = std::strtoll(s.c_str(), &end, 10);
        if (*end || v < INT32_MIN || v > INT32_MAX)
            return false;
        *out = std::to_string(v);
    } else {
        if (s[0] == '-')
            return false;
        unsigned long long v = std::strtoull(s.c_str(), &end, 0);
        if (*end || v > (kind == kBoolean ? 1ull : 0xFFFFFFFFull))
            return false;
        *out = std::to_string(v);
    }
    return true;
}

// The rest of the line after the first n words, or false.
bool Rest(const std::string &line, int words, std::string *out)
{
    size_t pos = 0;
    for (int i = 0; i < words; ++i) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            return false;
        pos = line.find(' ', pos);
        if (pos == std::string::npos)
            return i + 1 == words && (out->clear(), true);
    }
    *out = line.substr(pos + 1);
    return true;
}

// Parses a device file; the reason of the first damaged line, or "".
std::string ParseDevice(const std::string &text, Device *device)
{
    static const char *const kTrayInts[] = {"InputTrayIndex", "InputTrayMediaDirection",
                                            "InputTrayMediaDimFeedDirChosen", "InputTrayMediaDimXFeedDirChosen",
                                            "InputTrayMaxCapacityInSheets"};
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    WORD trays = 0;
    bool countGiven = false;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream words(line);
        std::string kind, name, index;
        words >> kind;
        if (kind == "address") {
            std::string rest;
            Rest(line, 1, &rest);
            device->values[ValueKey("_VIDIZA_NetworkAddress", 0, kString)] = rest;
            continue;
        }
        if (kind == "tray") {
            std::string f[7];
            for (auto &w : f)
                words >> w;
            if (f[6].empty())
                return where + "a tray takes seven fields";
            for (int i = 0; i < 5; ++i) {
                std::string v;
                if (!ParseNumber(f[i], kInteger, &v))
                    return where + "bad number \"" + f[i] + "\"";
                device->values[ValueKey(kTrayInts[i], trays, kInteger)] = v;
            }
            device->values[ValueKey("InputTrayMediaType", trays, kString)] = f[5] == "-" ? "" : f[5];
            device->values[ValueKey("InputTrayModelName", trays, kString)] = f[6] == "-" ? "" : f[6];
            if (!countGiven)
                device->values[ValueKey("NumberOfInputTray", 0, kInteger)] = std::to_string(++trays);
            else
                ++trays;
            continue;
        }
        Kind k;
        if (kind == "bool")
            k = kBoolean;
        else if (kind == "int")
            k = kInteger;
        else if (kind == "uint")
            k = kUInteger;
        else if (kind == "string")
            k = kString;
        else
            return where + "unknown kind \"" + kind + "\"";
        words >> name >> index;
        char *end = nullptr;
        unsigned long at = std::strtoul(index.c_str(), &end, 10);
        if (name.empty() || index.empty() || *end || at > 0xFFFF)
            return where + "a value takes a name and an index from 0 to 65535";
        std::string value;
        if (k == kString) {
            Rest(line, 3, &value);
        } else {
            std::string word;
            words >> word;
            if (!ParseNumber(word, k, &value))
                return where + "bad number \"" + word + "\"";
        }
        if (k == kInteger && name == "NumberOfInputTray" && at == 0)
            countGiven = true;
        device->values[ValueKey(name, static_cast<WORD>(at), k)] = value;
    }
    return "";
}

// The common body of the three number reads.
INT GetNumber(DWORD entry, Kind kind, VIDIZAHANDLE handle, LPCSTR name, WORD index, DWORD *value)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(entry, handle) + " " + Text(name) + " " + std::to_string(index);
    Opening *opening = nullptr;
    INT out = 0;
    if (Prologue(entry, handle, call, &opening, &out))
        return out;
    if (!name || !value)
        return Violation(call, std::string(kNames[entry]) + ": a null argument");
    if (!opening->selected)
        return Violation(call, std::string(kNames[entry]) + ": no device chosen");
    auto it = opening->device.values.find(ValueKey(name, index, kind));
    if (it == opening->device.values.end())
        return Answer(call, kAbsent);
    long long v = std::strtoll(it->second.c_str(), nullptr, 10);
    *value = static_cast<DWORD>(v);
    return Answer(call, VIDIZA_OK, " (" + it->second + ")");
}

}  // namespace

// Each load of the library is an instance of its own: handles of an earlier
// one are refused.
extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (reason == DLL_PROCESS_ATTACH) {
        std::random_device random;
        g_instance = ((static_cast<VIDIZAHANDLE>(random()) << 8) ^ random()) & 0xFFFFFFFFFFull;
        g_next = 1;
    }
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_PROCESS_DETACH)
        g_openings.clear();
    return TRUE;
}

extern "C" __declspec(dllexport) VIDIZAHANDLE WINAPI VIDIZA_OpenDevice(LPCSTR connection, LPCSTR model, DWORD flags)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = std::string(kNames[VDZ_OPEN]) + " " + Text(connection) + " " + Text(model) + " " +
                       std::to_string(flags);
    LONGLONG scripted = 0;
    if (Faulted(VDZ_OPEN, &scripted)) {
        Log(call + " -> " + std::to_string(scripted) + " (fault)");
        return static_cast<VIDIZAHANDLE>(scripted);
    }
    if (!connection || !model) {
        Violation(call, "VIDIZA_OpenDevice: a null argument");
        return 0;
    }
    VIDIZAHANDLE handle = (g_instance << kInstanceShift) | g_next++;
    g_openings[handle] = Opening{};
    Log(call + " -> " + std::to_string(handle));
    return handle;
}

extern "C" __declspec(dllexport) INT WINAPI VIDIZA_SetAttribute(VIDIZAHANDLE handle, LPCSTR name, const void *value)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(VDZ_SET, handle) + " " + Text(name);
    Opening *opening = nullptr;
    INT out = 0;
    if (Prologue(VDZ_SET, handle, call, &opening, &out))
        return out;
    if (!name || !value)
        return Violation(call, "VIDIZA_SetAttribute: a null argument");
    std::string n = name;
    if (n == "_VIDIZA_LangId" || n == "_VIDIZA_Mode") {
        WORD v = 0;
        std::memcpy(&v, value, sizeof v);
        return Answer(call + " " + std::to_string(v), VIDIZA_OK);
    }
    if (n == "_VIDIZA_EWSTryAddress")
        return Answer(call + " " + Text(static_cast<LPCSTR>(value)), VIDIZA_OK);
    return Answer(call, kAbsent);
}

extern "C" __declspec(dllexport) INT WINAPI VIDIZA_SelectDevice(VIDIZAHANDLE handle, HWND window, LPCSTR port,
                                                                LPCSTR device, LPCSTR select)
{
    (void)window;
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(VDZ_SELECT, handle) + " " + Text(port) + " " + Text(device) + " " + Text(select);
    Opening *opening = nullptr;
    INT out = 0;
    if (Prologue(VDZ_SELECT, handle, call, &opening, &out))
        return out;
    if (!port || !device || !select)
        return Violation(call, "VIDIZA_SelectDevice: a null argument");
    std::string text;
    if (!ReadWhole(DeviceFilePath(port), &text))
        return Answer(call, kNoFile, " (no device file)");
    Device parsed;
    std::string damage = ParseDevice(text, &parsed);
    if (!damage.empty()) {
        Log(call + " -> " + std::to_string(kDamaged));
        Log("# device file: " + damage);
        return kDamaged;
    }
    opening->device = std::move(parsed);
    opening->selected = true;
    return Answer(call, VIDIZA_OK);
}

extern "C" __declspec(dllexport) INT WINAPI VIDIZA_GetValueBoolean(VIDIZAHANDLE handle, LPCSTR name, WORD index,
                                                                   DWORD *value)
{
    return GetNumber(VDZ_GET_BOOLEAN, kBoolean, handle, name, index, value);
}

extern "C" __declspec(dllexport) INT WINAPI VIDIZA_GetValueInteger(VIDIZAHANDLE handle, LPCSTR name, WORD index,
                                                                   INT *value)
{
    return GetNumber(VDZ_GET_INTEGER, kInteger, handle, name, index, reinterpret_cast<DWORD *>(value));
}

extern "C" __declspec(dllexport) INT WINAPI VIDIZA_GetValueUInteger(VIDIZAHANDLE handle, LPCSTR name, WORD index,
                                                                    DWORD *value)
{
    return GetNumber(VDZ_GET_UINTEGER, kUInteger, handle, name, index, value);
}

extern "C" __declspec(dllexport) INT WINAPI VIDIZA_GetValueString(VIDIZAHANDLE handle, LPCSTR name, WORD index,
                                                                  CHAR *buffer)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(VDZ_GET_STRING, handle) + " " + Text(name) + " " + std::to_string(index);
    Opening *opening = nullptr;
    INT out = 0;
    if (Prologue(VDZ_GET_STRING, handle, call, &opening, &out))
        return out;
    if (!name || !buffer)
        return Violation(call, "VIDIZA_GetValueString: a null argument");
    if (!opening->selected)
        return Violation(call, "VIDIZA_GetValueString: no device chosen");
    auto it = opening->device.values.find(ValueKey(name, index, kString));
    if (it == opening->device.values.end())
        return Answer(call, kAbsent);
    const std::string &text = it->second;
    if (text.size() >= VIDIZA_STRING_BYTES) {
        std::memcpy(buffer, text.data(), VIDIZA_STRING_BYTES);
        return Answer(call, VIDIZA_OK, " (unterminated)");
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return Answer(call, VIDIZA_OK, " (" + text + ")");
}

extern "C" __declspec(dllexport) INT WINAPI VIDIZA_CloseDevice(VIDIZAHANDLE handle)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string call = Call(VDZ_CLOSE, handle);
    Opening *opening = nullptr;
    INT out = 0;
    if (Prologue(VDZ_CLOSE, handle, call, &opening, &out))
        return out;
    g_openings.erase(handle);
    return Answer(call, VIDIZA_OK);
}
