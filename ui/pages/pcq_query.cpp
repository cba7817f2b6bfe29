// The printer query's sources and comparisons: which source answers, the
// binding of the device-access library, the condition walk of the tray
// mappings and the matching of a tray's paper and media.
#include "pages/pcq.h"

#include "trc.h"
#include "utl.h"

#include <cstring>
#include <winspool.h>

namespace {

// Decides how a printer's state is read and turns the reading into settings. The pcq_Lib functions
// load a device-access library for one PcqLibrary, find its functions by name at each call and
// unload it with its device. So the path must be set before the device is opened, and the device
// opened before the other calls can reach the library. pcq_BuildTrayValues matches a tray's size
// and media name against the model's tables and writes five value records, the form that
// pcq_EvaluateConditions reads when it walks a chain of conditions.
struct MonitorMedia {
    INT code;
    const WCHAR *name;
};

// In the order the table is searched.
const MonitorMedia kMonitorMedia[] = {
    {0, TEXT("Anything")},
    {1, TEXT("stationery")},
    {17, TEXT("stationery(reverse)")},
    {8, TEXT("fineQuality")},
    {24, TEXT("fineQuality(reverse)")},
    {6, TEXT("recycled")},
    {22, TEXT("recycled(reverse)")},
    {4, TEXT("heavyWeight")},
    {20, TEXT("heavyWeight(reverse)")},
    {10, TEXT("heavyWeight2")},
    {26, TEXT("heavyWeight2(reverse)")},
    {7, TEXT("coated")},
    {23, TEXT("coated(reverse)")},
    {11, TEXT("coated2")},
    {27, TEXT("coated2(reverse)")},
    {12, TEXT("coated3")},
    {28, TEXT("coated3(reverse)")},
    {2, TEXT("dummy")},
    {3, TEXT("labels")},
    {15, TEXT("envelope")},
    {14, TEXT("postCard")},
    {30, TEXT("postCard(reverse)")},
    {5, TEXT("stationery(letterhead)")},
    {25, TEXT("stationery(color)")},
    {29, TEXT("special")},
    {9, TEXT("pre-punched")},
    {13, TEXT("customPaper1")},
    {18, TEXT("customPaper2")},
    {19, TEXT("customPaper3")},
    {16, TEXT("customPaper4")},
    {21, TEXT("customPaper5")},
};

// A text shorter than the head fails at its own final 0, so nothing is read past it. An empty head
// fits every text. Case counts, and neither pointer may be null.
bool StartsWith(LPCWSTR text, LPCWSTR head)
{
    while (*head) {
        if (*text != *head)
            return false;
        ++text;
        ++head;
    }
    return true;
}

bool SameText(LPCWSTR a, LPCWSTR b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The KERNEL32 entry points the binding loads the library with.
typedef HMODULE(WINAPI *PFN_LoadLibraryExA)(LPCSTR, HANDLE, DWORD);
typedef BOOL(WINAPI *PFN_FreeLibrary)(HMODULE);
typedef FARPROC(WINAPI *PFN_GetProcAddress)(HMODULE, LPCSTR);

// Filled as a whole or left all null, so a set load pointer means that the other two are set as
// well.
struct Kernel32Entries {
    PFN_LoadLibraryExA load;
    PFN_FreeLibrary free;
    PFN_GetProcAddress find;
};

Kernel32Entries LookUpKernel32()
{
    Kernel32Entries e = {};
    // The handle is borrowed: GetModuleHandleA does not raise the module's reference count, so
    // there is nothing to free.
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (!kernel)
        return e;
    e.load = reinterpret_cast<PFN_LoadLibraryExA>(reinterpret_cast<void *>(GetProcAddress(kernel, "LoadLibraryExA")));
    e.free = reinterpret_cast<PFN_FreeLibrary>(reinterpret_cast<void *>(GetProcAddress(kernel, "FreeLibrary")));
    e.find = reinterpret_cast<PFN_GetProcAddress>(reinterpret_cast<void *>(GetProcAddress(kernel, "GetProcAddress")));
    if (!e.load || !e.free || !e.find)
        e = Kernel32Entries{};
    return e;
}

// Looked up once; the initialisation of a local static is race-free.
const Kernel32Entries *Kernel32()
{
    static const Kernel32Entries entries = LookUpKernel32();
    return entries.load ? &entries : nullptr;
}

// With this flag Windows looks for the DLLs the library itself needs in the library's own folder
// rather than the program's. It calls for an absolute path.
const DWORD kAlteredSearchPath = 8;  // LOAD_WITH_ALTERED_SEARCH_PATH

// The opening's function of that name, or null.
template <typename T> T Entry(const PcqLibrary *library, const char *name)
{
    const Kernel32Entries *k = Kernel32();
    if (!library || !library->module || !k)
        return nullptr;
    // Looked up anew at each call and not kept, so no function pointer is left over when the
    // module is unloaded.
    return reinterpret_cast<T>(reinterpret_cast<void *>(k->find(library->module, name)));
}

} // namespace

// A code outside the table, such as 99, gets the text of the first row, so that row must stay
// first. The text is static and must not be freed.
const WCHAR *pcq_MonitorMediaName(INT code)
{
    for (const MonitorMedia &m : kMonitorMedia)
        if (m.code == code)
            return m.name;
    return kMonitorMedia[0].name;
}

// The parallel ports must match in full: LPT1: passes, while LPT1 and LPT4: do not. The others
// need only the right beginning, so USB001 passes.
BOOL pcq_IsBidiPort(LPCWSTR port)
{
    if (!port)
        return FALSE;
    if (SameText(port, TEXT("LPT1:")) || SameText(port, TEXT("LPT2:")) || SameText(port, TEXT("LPT3:")))
        return TRUE;
    return StartsWith(port, TEXT("USB")) || StartsWith(port, TEXT("VTUSB")) || StartsWith(port, TEXT("KDRUSB"));
}

BOOL pcq_UseMonitorData(HANDLE printer)
{
    if (!printer)
        return FALSE;
    DWORD needed = 0;
    // This call has no buffer and is made only for the byte count it leaves in needed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return FALSE;
    BYTE *buffer = new BYTE[needed];
    BOOL use = FALSE;
    if (GetPrinterW(printer, 2, buffer, needed, &needed)) {
        const PRINTER_INFO_2W *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer);
        // The port name points into the same buffer, so it must be tested before the buffer is
        // deleted.
        use = pcq_IsBidiPort(info->pPortName) && (info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    }
    delete[] buffer;
    return use;
}

// The first path accepted is kept: the same path again answers 1, a different one 0. A path that
// does not fit with its final 0 is refused, not cut.
INT pcq_SetLibraryPath(PcqLibrary *library, LPCSTR path)
{
    if (!library || !path)
        return 0;
    size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof library->path)
        return 0;
    // The path belongs to the opening, so each printer's model finds its own library.
    if (library->path[0])
        return std::strcmp(library->path, path) == 0;
    std::memcpy(library->path, path, length + 1);
    return 1;
}

// Needs a path and no module loaded yet, so one PcqLibrary has at most one device open through
// this call. Answers 0 on failure.
VIDIZAHANDLE pcq_LibOpenDevice(PcqLibrary *library, LPCSTR connection, LPCSTR model, DWORD flags)
{
    const Kernel32Entries *k = Kernel32();
    if (!library || !library->path[0] || !k || library->module)
        return 0;
    library->module = k->load(library->path, nullptr, kAlteredSearchPath);
    auto open = Entry<PFN_VIDIZA_OpenDevice>(library, "VIDIZA_OpenDevice");
    VIDIZAHANDLE handle = open ? open(connection, model, flags) : 0;
    // If the library lacks the opening function or refuses the device, the module is dropped
    // again. The null module then lets a later call try once more.
    if (!handle && library->module) {
        k->free(library->module);
        library->module = nullptr;
    }
    library->device = handle;
    return handle;
}

INT pcq_LibCloseDevice(PcqLibrary *library, VIDIZAHANDLE handle)
{
    // The library's own close function has to run while its code is still loaded, so it comes
    // before the unloading.
    auto close = Entry<PFN_VIDIZA_CloseDevice>(library, "VIDIZA_CloseDevice");
    INT answer = close ? close(handle) : 1;
    // The library stays loaded until its opening closes.
    if (library && library->module && handle == library->device) {
        Kernel32()->free(library->module);
        library->module = nullptr;
        library->device = 0;
    }
    return answer;
}

// This call and those below for attributes and numbers pass on the library's answer, or give 1
// when no library is loaded or it lacks the function.
INT pcq_LibSelectDevice(PcqLibrary *library, VIDIZAHANDLE handle, HWND window, LPCSTR port, LPCSTR device,
                        LPCSTR select)
{
    auto f = Entry<PFN_VIDIZA_SelectDevice>(library, "VIDIZA_SelectDevice");
    return f ? f(handle, window, port, device, select) : 1;
}

INT pcq_LibSetAttribute(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, const void *value)
{
    auto f = Entry<PFN_VIDIZA_SetAttribute>(library, "VIDIZA_SetAttribute");
    return f ? f(handle, name, value) : 1;
}

INT pcq_LibGetValueBoolean(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, DWORD *value)
{
    auto f = Entry<PFN_VIDIZA_GetValueBoolean>(library, "VIDIZA_GetValueBoolean");
    return f ? f(handle, name, index, value) : 1;
}

INT pcq_LibGetValueInteger(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, INT *value)
{
    auto f = Entry<PFN_VIDIZA_GetValueInteger>(library, "VIDIZA_GetValueInteger");
    return f ? f(handle, name, index, value) : 1;
}

INT pcq_LibGetValueUInteger(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, DWORD *value)
{
    auto f = Entry<PFN_VIDIZA_GetValueUInteger>(library, "VIDIZA_GetValueUInteger");
    return f ? f(handle, name, index, value) : 1;
}

// The buffer must have room for VIDIZA_STRING_BYTES bytes, because the search for the final 0 may
// go through all of them.
INT pcq_LibGetValueString(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, CHAR *buffer)
{
    auto f = Entry<PFN_VIDIZA_GetValueString>(library, "VIDIZA_GetValueString");
    if (!f || !buffer)
        return 1;
    INT answer = f(handle, name, index, buffer);
    // A text is taken only when it ends inside the buffer.
    if (answer == VIDIZA_OK && !std::memchr(buffer, 0, VIDIZA_STRING_BYTES))
        return 1;
    return answer;
}

// Answers 1 when the comparison could be made, with its outcome in holds. Answers 0 and leaves
// holds untouched for differing types, an unknown operator or data of the wrong size, so a false
// condition can be told from one that cannot be tested.
INT pcq_TestCondition(const ChainedCondition *condition, const ValueRecord *value, INT *holds)
{
    if (!condition || !value || !holds || condition->value.type != value->type)
        return 0;
    const TypedValue &k = condition->value;
    BYTE op = condition->op;
    bool equalOnly = op == 7 || op == 8 || op == 10 || op == 11 || op == 12;
    if (op == 0 || op == 9 || op >= 13)
        return 0;
    INT order = 0;  // K compared with V: -1, 0 or 1
    if (value->type == ITEM_TYPE_STRING) {
        const WCHAR *want = static_cast<const WCHAR *>(k.value);
        const WCHAR *have = static_cast<const WCHAR *>(value->value.pointer);
        // Texts are compared only for being equal or not, so the ordering operators 3 to 6 are
        // refused.
        if (!want || !have || (op > 2 && !equalOnly))
            return 0;
        // Both texts are bounded by their sizes.
        size_t wantChars = k.length / sizeof(WCHAR), haveChars = value->size / sizeof(WCHAR), i = 0;
        while (i < wantChars && i < haveChars && want[i] && want[i] == have[i])
            ++i;
        // A text that fills its size without a final 0 counts as ending there. Tray in 8 bytes
        // thus equals Tray with its end in 10 bytes.
        WCHAR a = i < wantChars ? want[i] : 0, b = i < haveChars ? have[i] : 0;
        order = a == b ? 0 : 1;
    } else {
        DWORD width = 0;
        bool isSigned = false;
        switch (value->type) {
        case ITEM_TYPE_FLAG: width = 4; break;
        case ITEM_TYPE_SHORT: width = 2; isSigned = true; break;
        case ITEM_TYPE_WORD: width = 2; break;
        case ITEM_TYPE_LONG: case ITEM_TYPE_INT: width = 4; isSigned = true; break;
        case ITEM_TYPE_DWORD: width = 4; break;
        case ITEM_TYPE_BYTE: width = 1; break;
        default: return 0;
        }
        // The value must have exactly the type's width; the constant may be longer, and only its
        // first bytes are read.
        if (value->size != width || !k.value || k.length < width)
            return 0;
        if (value->type == ITEM_TYPE_FLAG && op > 2 && !equalOnly)
            return 0;
        // Signed and unsigned values both fit in 64 bits, so a DWORD of 4000000000 stays positive
        // and an INT of -1 stays below 0.
        LONGLONG kv = 0, vv = 0;
        if (isSigned) {
            if (width == 2) {
                SHORT a, b;
                std::memcpy(&a, k.value, 2);
                std::memcpy(&b, value->value.bytes, 2);
                kv = a;
                vv = b;
            } else {
                INT a, b;
                std::memcpy(&a, k.value, 4);
                std::memcpy(&b, value->value.bytes, 4);
                kv = a;
                vv = b;
            }
        } else {
            // Both start at 0 because a BYTE or WORD fills only the low bytes.
            DWORD a = 0, b = 0;
            std::memcpy(&a, k.value, width);
            std::memcpy(&b, value->value.bytes, width);
            kv = a;
            vv = b;
        }
        order = kv < vv ? -1 : kv > vv ? 1 : 0;
    }
    // The condition's constant stands on the left. With K = 10 and V = 7, order is 1, so operators
    // 2, 3 and 4 hold while 1, 5 and 6 do not.
    switch (equalOnly ? 1 : op) {
    case 1: *holds = order == 0; break;
    case 2: *holds = order != 0; break;
    case 3: *holds = order > 0; break;
    case 4: *holds = order >= 0; break;
    case 5: *holds = order < 0; break;
    default: *holds = order <= 0; break;
    }
    return 1;
}

namespace {

const BYTE kOr = 2;

// 3 and 4 both close a group. A combinator that is neither of these nor kOr joins its condition to
// the next as an and.
bool EndsGroup(BYTE combinator)
{
    return combinator == 3 || combinator == 4;
}

// The first record of the item wins. Item 0 is never found, so a condition on it cannot be tested.
const ValueRecord *FindValue(const ValueRecord *values, DWORD count, WORD item)
{
    for (DWORD i = 0; i < count; ++i)
        if (values[i].item == item && item != 0)
            return &values[i];
    return nullptr;
}

} // namespace

// Reads the chain as groups, and the first group that holds decides. An empty chain holds. The
// answer is 0, with holds untouched, when a condition the walk reaches has no value or cannot be
// tested; conditions it jumps over need no value.
INT pcq_EvaluateConditions(const ChainedList *conditions, const ValueRecord *values, DWORD count, INT *holds)
{
    if (!holds)
        return 0;
    if (!conditions || conditions->count == 0) {
        *holds = 1;
        return 1;
    }
    if (!conditions->items || !values || count == 0)
        return 0;
    const ChainedCondition *items = conditions->items;
    DWORD n = conditions->count;
    DWORD held = 0;
    DWORD i = 0;  // wider than the count: every step moves forward and stops at it
    while (i < n) {
        const ChainedCondition &c = items[i];
        const ValueRecord *v = FindValue(values, count, c.itemId);
        INT ok = 0;
        if (!v || !pcq_TestCondition(&c, v, &ok))
            return 0;
        if (ok) {
            ++held;
            if (EndsGroup(c.combinator)) {
                *holds = 1;
                return 1;
            }
            // With combinators 2, 2, 1, 3 and the first condition true, i moves from 0 to 2, where
            // the or-chain ends. Its combinator 1 asks for more, so the walk goes on at 3, and
            // conditions 1 and 2 are not tested.
            if (c.combinator == kOr) {
                // The last member of the or-chain says how the walk goes on.
                while (i + 1 < n && items[i].combinator == kOr)
                    ++i;
                if (EndsGroup(items[i].combinator)) {
                    *holds = 1;
                    return 1;
                }
            }
            ++i;
        } else if (c.combinator == kOr) {
            ++i;
        } else {
            // The group has failed, so what held in it is dropped and the walk goes on behind the
            // condition that closes it. If none closes it, the walk ends with held at 0 and the
            // outcome is false.
            held = 0;
            while (i < n && !EndsGroup(items[i].combinator))
                ++i;
            ++i;
        }
    }
    *holds = held > 0;
    return 1;
}

namespace {

// pcq_MatchPaperSize skips model entries with these codes, so their sizes are not taken for fixed
// papers.
bool UserDefinedPaper(WORD code)
{
    return (code >= 262 && code <= 266) || (code >= 287 && code <= 301);
}

bool Accepts(const ModelTrayInfo *tray, WORD code)
{
    for (WORD i = 0; tray->papers && i < tray->paperCount; ++i)
        if (tray->papers[i] == code)
            return true;
    return false;
}

// The smaller is taken from the larger because an unsigned difference below 0 would wrap. The
// limit is included: a user width of 2110, times 100, fits a side of 210000, and 2111 does not.
bool Within(ULONGLONG a, ULONGLONG b)
{
    return (a > b ? a - b : b - a) <= 1000;
}

const WORD kCustomSize = 275;
const WORD kUnknownSize = 273;
const WORD kNoMedia = 28;

} // namespace

// The shorter side is the width, whichever way the paper is fed: a feed size of 297000 and a cross
// feed size of 210000 give 2100 and 2970. An exact model paper comes first, then a user paper,
// then 275 if the tray's limits allow the size, else 273.
WORD pcq_MatchPaperSize(const TrayInfo *tray, const ModelPaperEntry *papers, DWORD paperCount,
                        const UserPaperEntry *userPapers, DWORD userCount, const ModelTrayInfo *modelTray,
                        WORD *width, WORD *height)
{
    WORD w = 0, h = 0, code = kUnknownSize;
    if (tray && modelTray && static_cast<INT>(tray->feedSize) >= 0 && static_cast<INT>(tray->crossFeedSize) >= 0) {
        ULONGLONG narrow = tray->feedSize < tray->crossFeedSize ? tray->feedSize : tray->crossFeedSize;
        ULONGLONG longSide = tray->feedSize < tray->crossFeedSize ? tray->crossFeedSize : tray->feedSize;
        // A size beyond what a 16-bit width holds is no paper of any table.
        if (longSide / 100 <= 0xFFFF) {
            w = static_cast<WORD>(narrow / 100);
            h = static_cast<WORD>(longSide / 100);
            bool decided = false;
            for (DWORD i = 0; papers && i < paperCount && !decided; ++i) {
                const ModelPaperEntry &p = papers[i];
                if (UserDefinedPaper(p.paperCode) || p.width * 100ull != narrow || p.height * 100ull != longSide)
                    continue;
                // The first model paper of this exact size ends the table search even if the tray
                // does not list it; the user papers are tried next.
                decided = true;
                if (Accepts(modelTray, p.paperCode)) {
                    code = p.paperCode;
                    goto done;
                }
            }
            for (DWORD i = 0; userPapers && i < userCount; ++i) {
                const UserPaperEntry &u = userPapers[i];
                if (Within(u.width * 100ull, narrow) && Within(u.height * 100ull, longSide)) {
                    code = u.paperCode;
                    goto done;
                }
            }
            code = w >= modelTray->minWidth && w <= modelTray->maxWidth && h >= modelTray->minHeight &&
                           h <= modelTray->maxHeight
                       ? kCustomSize
                       : kUnknownSize;
        }
    }
done:
    if (width)
        *width = w;
    if (height)
        *height = h;
    return code;
}

// Most codes need the whole name to match; 13 to 17 match a name followed by a text in brackets,
// which goes to customName. That buffer must hold 255 characters, the longest text of 254 and its
// end.
WORD pcq_MatchMediaType(const WCHAR *mediaName, const ModelMediaEntry *media, DWORD mediaCount, WCHAR *customName)
{
    if (customName)
        customName[0] = 0;
    if (!mediaName)
        return kNoMedia;
    for (DWORD i = 0; media && i < mediaCount; ++i) {
        const ModelMediaEntry &m = media[i];
        if (!m.name)
            continue;
        if (m.mediaCode < 13 || m.mediaCode > 17) {
            if (SameText(m.name, mediaName))
                return m.mediaCode;
            continue;
        }
        if (!StartsWith(mediaName, m.name))
            continue;
        size_t open = 0;
        while (m.name[open])
            ++open;
        if (mediaName[open] != '(')
            continue;
        // The closing ")" is looked for only after the opening "(".
        size_t close = 0, at = open + 1;
        // The last bracket counts. For the entry Custom1 and the name Custom1(Thick(A)), open is 7
        // and close 16, so the 8 characters Thick(A) are copied.
        for (; at < 256 && mediaName[at]; ++at)
            if (mediaName[at] == ')')
                close = at;
        if (!close)
            return kNoMedia;
        if (customName) {
            size_t length = close - open - 1;
            std::memcpy(customName, mediaName + open + 1, length * sizeof(WCHAR));
            customName[length] = 0;
        }
        return m.mediaCode;
    }
    return kNoMedia;
}

// Answers 5, or 0 when no model tray with setting ids fits. The records follow the order of the
// ids: paper, orientation, media, width, height.
DWORD pcq_BuildTrayValues(const TrayInfo *tray, const ModelTrayInfo *modelTrays, DWORD modelTrayCount,
                          const ModelPaperEntry *papers, DWORD paperCount, const UserPaperEntry *userPapers,
                          DWORD userCount, const ModelMediaEntry *media, DWORD mediaCount, BOOL feedFlag,
                          ValueRecord out[5], WORD *mediaCode, WCHAR *customName)
{
    if (!tray || !modelTrays || !out)
        return 0;
    const ModelTrayInfo *source = nullptr;
    WORD items[5] = {};
    for (DWORD i = 0; i < modelTrayCount && !source; ++i)
        if (modelTrays[i].deviceTray == tray->number && utl_GetModeSettingIds(modelTrays[i].trayKey, items))
            source = &modelTrays[i];
    if (!source)
        return 0;
    WORD width = 0, height = 0;
    WORD paper = pcq_MatchPaperSize(tray, papers, paperCount, userPapers, userCount, source, &width, &height);
    WORD orientation;
    // Direction 1 leaves the orientation to the sizes: a feed size of 297000 against 210000 gives
    // 1 without feedFlag and 2 with it, and equal sizes give 2 either way. Another direction gives
    // 2 only if it is 2 without the flag or 3 with it.
    if (tray->mediaDirection == 1)
        orientation = feedFlag ? (tray->feedSize >= tray->crossFeedSize ? 2 : 1)
                               : (tray->crossFeedSize >= tray->feedSize ? 2 : 1);
    else
        orientation = tray->mediaDirection == 2u + (feedFlag ? 1u : 0u) ? 2 : 1;
    WORD code = pcq_MatchMediaType(tray->mediaName, media, mediaCount, customName);
    if (mediaCode)
        *mediaCode = code;
    const WORD values[5] = {paper, orientation, code, width, height};
    for (int i = 0; i < 5; ++i) {
        out[i] = ValueRecord{};
        out[i].item = items[i];
        out[i].type = ITEM_TYPE_WORD;
        // pcq_TestCondition refuses a WORD value of any other size.
        out[i].size = 2;
        std::memcpy(out[i].value.bytes, &values[i], 2);
    }
    return 5;
}
