// What the document-event tests share: a sample printer with the settings
// library loaded as the module loads it, unloaded on the way out, and a
// recording graphics driver that stands in for the graphics module on it.
#pragma once

#include "ddd_session.h"
#include "dmv.h"
#include "events/evt_docevent.h"
#include "itm.h"
#include "itm_behav.h"
#include "pesc.h"
#include "sto.h"
#include "plt/fonts.h"
#include "plt/gdihost.h"
#include "ui_sheet.h"

#include "driver_install.h"
#include "root_fixture.h"

#include <winddi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace brtest {

inline const char16_t kEvtPrinter[] = u"brenna Colour";

class EvtSettingsFixture : public RootFixture {
protected:
    // The sample printer of a model (the colour one unless a test asks for another).
    explicit EvtSettingsFixture(const char16_t *printer = kEvtPrinter, const char *model = "brc5150")
        : printerName_(printer), model_(model)
    {
    }
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(AddSamplePrinter(printerName_, model_));
        std::u16string module = std::u16string(kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(FakeModule(), module.c_str());
        ASSERT_TRUE(itm_LoadSettingsLibrary(FakeModule()));
    }
    void TearDown() override
    {
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        RootFixture::TearDown();
    }
    static HMODULE FakeModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e490000)); }
    const char16_t *printerName_;
    const char *model_;
};

// ---- the recording graphics driver ----
//
// A graphics driver for the sample printer's driver path that answers the
// private escapes as the graphics module does (the same size checks and
// refusals, the settings batch lock, the blocks it keeps and hands back) and
// records every escape and drawing call. A test scripts replies per code and
// makes chosen calls of a code fail; everything else it reads back from the
// log. One device context at a time uses it.

// One escape as the driver received it.
struct RecordedEscape {
    ULONG code;
    std::vector<BYTE> in;  // the input bytes
    ULONG outSize;
    ULONG answer;
    bool taken;  // the escape changed what the driver keeps (not refused, failed or locked out)
};

struct RecordingDriver {
    // "5003 1", "5004 10,20", "5021 0", "5005 locked", "5002 failed", "text Anna", "outline 14", "StartPage", ...
    std::vector<std::string> calls;
    std::vector<RecordedEscape> escapes;
    std::vector<std::pair<LONG, LONG>> textAt;  // each text's background corner
    std::vector<std::string> pages;             // "StartDoc", "StartPage", "SendPage", "EndDoc"
    std::vector<std::vector<BYTE>> devmodes;    // each DEVMODE a device record was made with (dmSize + dmDriverExtra)
    // Reply bytes by code, used in turn; the last one stays for later calls.
    std::map<ULONG, std::deque<std::vector<BYTE>>> replies;
    // Calls (1-based per code; 0 every call) that fail with `failAnswer`.
    std::map<ULONG, std::set<unsigned>> failing;
    ULONG failAnswer = 0;
    std::map<ULONG, unsigned> counts;
    // What the graphics module keeps for the device context.
    DocumentSettings settings{};
    DeviceSettings device{};
    std::vector<BYTE> documentName, jobInfo, headerTable, margins;
    AppEscapeState appEscape{};
    DWORD attached = 0, prompted = 0;
    WORD region = 0;
    bool locked = false, inDocument = false, pageBegun = false;
    HANDLE printer = nullptr;
    // Changes the kept settings before each PESC_GET_SETTINGS_BLOCK answer
    // (what an application's DEVMODE or the printer would have set).
    std::function<void(DocumentSettings &)> adjust;

    // Clears the log, the script and what is kept.
    void Reset() { *this = RecordingDriver{}; }
    template <typename T>
    void Reply(ULONG code, const T &value)
    {
        const BYTE *bytes = reinterpret_cast<const BYTE *>(&value);
        replies[code] = {std::vector<BYTE>(bytes, bytes + sizeof(T))};
    }
    // Adds a reply after the ones queued for code.
    template <typename T>
    void ThenReply(ULONG code, const T &value)
    {
        const BYTE *bytes = reinterpret_cast<const BYTE *>(&value);
        replies[code].emplace_back(bytes, bytes + sizeof(T));
    }
    // Every call of code fails (call 0), or only the given ones.
    void Fail(ULONG code, std::initializer_list<unsigned> which = {0}) { failing[code].insert(which); }
    // The escape codes sent, in order, as four hex digits.
    std::vector<std::string> Codes() const
    {
        std::vector<std::string> out;
        for (const RecordedEscape &e : escapes)
            out.push_back(Hex(e.code));
        return out;
    }
    // The escapes of one code.
    std::vector<const RecordedEscape *> Sent(ULONG code) const
    {
        std::vector<const RecordedEscape *> out;
        for (const RecordedEscape &e : escapes)
            if (e.code == code)
                out.push_back(&e);
        return out;
    }
    // The texts drawn, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const std::string &c : calls)
            if (c.rfind("text ", 0) == 0)
                out.push_back(c.substr(5));
        return out;
    }
    static std::string Hex(ULONG code)
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
        return hex;
    }
};

inline RecordingDriver g_rec;

// How the graphics module checks an escape's buffers, and what a refused one answers.
enum RecSize { REC_ANY, REC_EXACT, REC_AT_LEAST, REC_SOME };
struct RecEscapeRule {
    ULONG code;
    RecSize inRule;
    ULONG inBytes;
    RecSize outRule;
    ULONG outBytes;
    bool locked;  // answers 1 without taking the input while the batch lock holds
    ULONG refusal;
};
inline constexpr ULONG kRecRefused = 0xFFFFFFFFu;
inline const RecEscapeRule kRecEscapeRules[] = {
    {PESC_GET_OVERLAY_INFO, REC_ANY, 0, REC_EXACT, sizeof(OverlayInfo), false, kRecRefused},
    {PESC_GET_SETTINGS_BLOCK, REC_ANY, 0, REC_EXACT, DOCUMENT_SETTINGS_SIZE, false, kRecRefused},
    {PESC_STAMP_DRAWING, REC_ANY, 0, REC_ANY, 0, false, kRecRefused},
    {PESC_PLACE_OVERLAY, REC_ANY, 0, REC_ANY, 0, false, kRecRefused},
    {PESC_SET_SETTINGS_BLOCK, REC_EXACT, DOCUMENT_SETTINGS_SIZE, REC_ANY, 0, true, kRecRefused},
    {PESC_GET_JOB_INFO, REC_ANY, 0, REC_EXACT, sizeof(JobInfo), false, kRecRefused},
    {PESC_SET_JOB_INFO, REC_EXACT, sizeof(JobInfo), REC_ANY, 0, true, kRecRefused},
    {PESC_ANNOTATION_DRAWING, REC_ANY, 0, REC_ANY, 0, false, kRecRefused},
    {PESC_GET_FAX_MODE, REC_ANY, 0, REC_AT_LEAST, sizeof(DWORD), false, 0},
    {PESC_SET_DEVICE_CONFIG, REC_EXACT, DEVICE_SETTINGS_SIZE, REC_ANY, 0, true, kRecRefused},
    {PESC_SET_PAGE_MARGINS, REC_EXACT, sizeof(MarginTrailer), REC_ANY, 0, false, kRecRefused},
    {PESC_SET_UI_ATTACHED, REC_ANY, 0, REC_ANY, 0, false, kRecRefused},
    {PESC_SETTINGS_BATCH, REC_AT_LEAST, sizeof(WORD), REC_ANY, 0, false, kRecRefused},
    {PESC_SET_DOCUMENT_NAME, REC_SOME, 0, REC_ANY, 0, true, kRecRefused},
    {PESC_SET_HEADER_TABLE, REC_AT_LEAST, PESC_HEADER_HEAD_BYTES, REC_ANY, 0, true, kRecRefused},
    {PESC_GET_APPESC_STATE, REC_ANY, 0, REC_EXACT, sizeof(AppEscapeState), false, kRecRefused},
    {PESC_SET_APPESC_STATE, REC_EXACT, sizeof(AppEscapeState), REC_ANY, 0, false, kRecRefused},
    {PESC_GET_PROMPT_DUE, REC_ANY, 0, REC_EXACT, sizeof(DWORD), false, kRecRefused},
    {PESC_SET_PROMPTED, REC_EXACT, sizeof(DWORD), REC_ANY, 0, false, kRecRefused},
    {PESC_SET_PAPER_REGION, REC_AT_LEAST, sizeof(WORD), REC_ANY, 0, false, kRecRefused},
};

inline bool RecFits(RecSize rule, ULONG bytes, const void *buffer, ULONG size)
{
    switch (rule) {
    case REC_ANY: return true;
    case REC_EXACT: return buffer && size == bytes;
    case REC_AT_LEAST: return buffer && size >= bytes;
    case REC_SOME: return buffer && size > 0;
    }
    return false;
}

struct RecPdev {
    HDEV hdev;
    HSURF surface;
};

inline LONG g_recWidth = 4000, g_recHeight = 3000;

// The settings the graphics module starts a device context with: the
// printer's, with the driver's own DEVMODE the context was made with.
// The capabilities come as ULONG words, as the engine passes them.
inline DHPDEV APIENTRY RecEnablePDEV(DEVMODEW *devmode, LPWSTR, ULONG, HSURF *, ULONG, ULONG *capsWords, ULONG,
                                     DEVINFO *, HDEV hdev, LPWSTR, HANDLE printer)
{
    GDIINFO *caps = reinterpret_cast<GDIINFO *>(capsWords);
    caps->ulHorzRes = g_recWidth;
    caps->ulVertRes = g_recHeight;
    caps->ulLogPixelsX = caps->ulLogPixelsY = 600;
    g_rec.printer = printer;
    if (devmode) {
        const BYTE *bytes = reinterpret_cast<const BYTE *>(devmode);
        g_rec.devmodes.emplace_back(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
    }
    std::memset(&g_rec.settings, 0, sizeof g_rec.settings);
    if (ModelSession *session = printer ? ddd_OpenSession(printer) : nullptr) {
        DWORD size = DRIVER_DEVMODE_SIZE;
        INT converted = 0;
        if (PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(printer, session, &g_rec.settings, &size, &converted))
            GlobalFree(info);
        else
            itm_BuildDefaultSettings(session, &g_rec.settings, nullptr, nullptr);
        ddd_CloseSession(session);
    }
    if (devmode && devmode->dmSize == sizeof(DEVMODEW) && devmode->dmDriverExtra >= DRIVER_DEVMODE_EXTRA)
        std::memcpy(&g_rec.settings.devmode, devmode, DRIVER_DEVMODE_SIZE);
    return reinterpret_cast<DHPDEV>(new RecPdev{hdev, nullptr});
}

inline HSURF APIENTRY RecEnableSurface(DHPDEV dhpdev)
{
    auto *pdev = reinterpret_cast<RecPdev *>(dhpdev);
    pdev->surface =
        EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{g_recWidth, g_recHeight}, BMF_24BPP);
    EngAssociateSurface(pdev->surface, pdev->hdev, HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH);
    return pdev->surface;
}

inline VOID APIENTRY RecDisableSurface(DHPDEV dhpdev)
{
    EngDeleteSurface(reinterpret_cast<RecPdev *>(dhpdev)->surface);
}

inline VOID APIENTRY RecDisablePDEV(DHPDEV dhpdev)
{
    delete reinterpret_cast<RecPdev *>(dhpdev);
}

inline BOOL APIENTRY RecStartDoc(SURFOBJ *, LPWSTR, DWORD)
{
    g_rec.pages.push_back("StartDoc");
    if (!g_rec.inDocument)
        g_rec.pageBegun = false;
    g_rec.inDocument = true;
    return TRUE;
}

inline BOOL APIENTRY RecEndDoc(SURFOBJ *, FLONG)
{
    g_rec.pages.push_back("EndDoc");
    g_rec.inDocument = g_rec.pageBegun = false;
    return TRUE;
}

inline BOOL APIENTRY RecStartPage(SURFOBJ *)
{
    g_rec.pages.push_back("StartPage");
    g_rec.pageBegun = true;
    return TRUE;
}

inline BOOL APIENTRY RecSendPage(SURFOBJ *)
{
    g_rec.pages.push_back("SendPage");
    return TRUE;
}

// Copies the next reply of code into out (at most outSize bytes); false when none is scripted.
inline bool RecScriptedReply(ULONG code, ULONG outSize, PVOID out)
{
    auto it = g_rec.replies.find(code);
    if (it == g_rec.replies.end() || it->second.empty())
        return false;
    const std::vector<BYTE> &reply = it->second.front();
    if (out)
        std::memcpy(out, reply.data(), std::min<size_t>(outSize, reply.size()));
    if (it->second.size() > 1)
        it->second.pop_front();
    return true;
}

inline void RecKeep(std::vector<BYTE> &kept, const void *in, ULONG size)
{
    const BYTE *bytes = static_cast<const BYTE *>(in);
    kept.assign(bytes, bytes + size);
}

// What the escape does once its buffers passed: 1 done, kRecRefused otherwise.
inline ULONG RecAnswer(ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    if (RecScriptedReply(code, outSize, out))
        return 1;
    switch (code) {
    case PESC_GET_SETTINGS_BLOCK:
        if (g_rec.adjust)
            g_rec.adjust(g_rec.settings);
        std::memcpy(out, &g_rec.settings, sizeof g_rec.settings);
        return 1;
    case PESC_SET_SETTINGS_BLOCK: std::memcpy(&g_rec.settings, in, sizeof g_rec.settings); return 1;
    case PESC_SET_DEVICE_CONFIG: std::memcpy(&g_rec.device, in, sizeof g_rec.device); return 1;
    case PESC_SET_DOCUMENT_NAME: RecKeep(g_rec.documentName, in, inSize); return 1;
    case PESC_SET_JOB_INFO: RecKeep(g_rec.jobInfo, in, inSize); return 1;
    case PESC_GET_JOB_INFO:
        if (g_rec.jobInfo.size() != sizeof(JobInfo))
            return kRecRefused;
        std::memcpy(out, g_rec.jobInfo.data(), sizeof(JobInfo));
        return 1;
    case PESC_SET_HEADER_TABLE: RecKeep(g_rec.headerTable, in, inSize); return 1;
    case PESC_SET_PAGE_MARGINS: RecKeep(g_rec.margins, in, inSize); return 1;
    case PESC_GET_APPESC_STATE: std::memcpy(out, &g_rec.appEscape, sizeof g_rec.appEscape); return 1;
    case PESC_SET_APPESC_STATE: std::memcpy(&g_rec.appEscape, in, sizeof g_rec.appEscape); return 1;
    case PESC_SET_UI_ATTACHED: g_rec.attached = 1; return 1;
    case PESC_SET_PROMPTED: std::memcpy(&g_rec.prompted, in, sizeof g_rec.prompted); return 1;
    case PESC_SET_PAPER_REGION: std::memcpy(&g_rec.region, in, sizeof g_rec.region); return 1;
    case PESC_GET_FAX_MODE:
    case PESC_GET_PROMPT_DUE:
    case PESC_GET_OVERLAY_INFO:
        std::memset(out, 0, outSize < 44 ? outSize : 44);  // nothing asked for
        return 1;
    case PESC_SETTINGS_BATCH: {
        WORD value;
        std::memcpy(&value, in, sizeof value);
        // Like the graphics module: the lock holds outside the window between
        // the document's start and its first page.
        if (value == PESC_BATCH_BEGIN && (!g_rec.inDocument || g_rec.pageBegun))
            g_rec.locked = true;
        else if (value == PESC_BATCH_END)
            g_rec.locked = false;
        return 1;
    }
    default: return 1;
    }
}

inline ULONG APIENTRY RecEscape(SURFOBJ *, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    std::string line = RecordingDriver::Hex(code);
    if ((code == PESC_STAMP_DRAWING || code == PESC_ANNOTATION_DRAWING) && in && inSize >= 4)
        line += " " + std::to_string(*static_cast<const DWORD *>(in));
    if (code == PESC_SETTINGS_BATCH && in && inSize >= 2)
        line += " " + std::to_string(*static_cast<const WORD *>(in));
    if (code == PESC_PLACE_OVERLAY && in && inSize >= 8) {
        const INT *at = static_cast<const INT *>(in);
        line += " " + std::to_string(at[0]) + "," + std::to_string(at[1]);
    }
    RecordedEscape record{code, {}, outSize, 0, false};
    if (in)
        RecKeep(record.in, in, inSize);
    unsigned call = ++g_rec.counts[code];
    auto failing = g_rec.failing.find(code);
    const RecEscapeRule *rule = nullptr;
    for (const RecEscapeRule &r : kRecEscapeRules)
        if (r.code == code)
            rule = &r;
    if (failing != g_rec.failing.end() && (failing->second.count(0) || failing->second.count(call))) {
        line += " failed";
        record.answer = g_rec.failAnswer;
    } else if (!rule) {
        line += " unknown";
    } else if (!RecFits(rule->inRule, rule->inBytes, in, inSize) ||
               !RecFits(rule->outRule, rule->outBytes, out, outSize)) {
        line += " refused";
        record.answer = rule->refusal;
        if (code == PESC_GET_FAX_MODE)
            SetLastError(ERROR_INVALID_PARAMETER);
    } else if (rule->locked && g_rec.locked) {
        line += " locked";
        record.answer = 1;
    } else {
        record.answer = RecAnswer(code, inSize, in, outSize, out);
        record.taken = record.answer == 1;
    }
    g_rec.calls.push_back(line);
    g_rec.escapes.push_back(std::move(record));
    return g_rec.escapes.back().answer;
}

inline BOOL APIENTRY RecTextOut(SURFOBJ *, STROBJ *str, FONTOBJ *, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *, BRUSHOBJ *,
                                POINTL *, MIX)
{
    std::u16string text(str->pwszOrg, str->cGlyphs);
    g_rec.calls.push_back("text " + std::string(text.begin(), text.end()));
    g_rec.textAt.emplace_back(str->rclBkGround.left, str->rclBkGround.top);
    return TRUE;
}

// A frame's outline with its pen width.
inline BOOL APIENTRY RecStrokePath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, POINTL *, LINEATTRS *line,
                                   MIX)
{
    float width = 1;  // a geometric pen's width is a float
    if (line && (line->fl & LA_GEOMETRIC))
        std::memcpy(&width, &line->elWidth, sizeof width);
    g_rec.calls.push_back("outline " + std::to_string(std::lround(width)));
    return TRUE;
}

inline BOOL APIENTRY RecFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX, FLONG)
{
    return TRUE;
}

template <typename F>
PFN RecFn(F f)
{
    return reinterpret_cast<PFN>(reinterpret_cast<void *>(f));
}

inline BOOL APIENTRY RecEnableDriver(ULONG, ULONG, DRVENABLEDATA *data)
{
    static DRVFN table[] = {
        {INDEX_DrvEnablePDEV, RecFn(RecEnablePDEV)},
        {INDEX_DrvEnableSurface, RecFn(RecEnableSurface)},
        {INDEX_DrvDisableSurface, RecFn(RecDisableSurface)},
        {INDEX_DrvDisablePDEV, RecFn(RecDisablePDEV)},
        {INDEX_DrvEscape, RecFn(RecEscape)},
        {INDEX_DrvTextOut, RecFn(RecTextOut)},
        {INDEX_DrvStrokePath, RecFn(RecStrokePath)},
        {INDEX_DrvFillPath, RecFn(RecFillPath)},
        {INDEX_DrvStartDoc, RecFn(RecStartDoc)},
        {INDEX_DrvEndDoc, RecFn(RecEndDoc)},
        {INDEX_DrvStartPage, RecFn(RecStartPage)},
        {INDEX_DrvSendPage, RecFn(RecSendPage)},
    };
    data->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
    data->c = sizeof table / sizeof table[0];
    data->pdrvfn = table;
    return TRUE;
}

// Sets a setting of a settings block by its number; false when it cannot be set.
inline bool RecSetItem(DocumentSettings &settings, WORD item, ULONGLONG value)
{
    const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
    if (!entry)
        return false;
    ValueSlot slot{};
    slot.raw = value;
    return itm_SetItemValue(item, &settings, nullptr, -1, entry->type, &slot) == 1;
}
inline bool RecSetText(DocumentSettings &settings, WORD item, const std::u16string &text)
{
    ValueSlot slot{};
    slot.pointer = const_cast<char16_t *>(text.c_str());
    return itm_SetItemValue(item, &settings, nullptr, -1, ITEM_TYPE_STRING, &slot) == 1;
}

// The escape codes each document event sent, from the host's log, with a
// failed escape's answer after a slash ("5002/0"), by the event's name; a
// later event of the same name is numbered ("STARTPAGE 2"). The last entry of
// each is the event's answer ("-> 1").
inline std::map<std::string, std::vector<std::string>> EscapesByEvent()
{
    std::map<std::string, std::vector<std::string>> out;
    std::map<std::string, int> seen;
    std::vector<std::string> pending;
    for (const std::string &line : plt_GdiHostLog()) {
        if (line.rfind("DrvEscape ", 0) == 0) {
            size_t arrow = line.find(" -> ");
            int code = std::stoi(line.substr(10, arrow - 10));
            int answer = std::stoi(line.substr(arrow + 4));
            char hex[16];
            std::snprintf(hex, sizeof hex, "%04X", code);
            pending.push_back(answer > 0 ? hex : std::string(hex) + "/" + std::to_string(answer));
        } else if (line.rfind("DrvDocumentEvent ", 0) == 0) {
            std::string name = line.substr(17, line.find(" -> ") - 17);
            int n = ++seen[name];
            std::string key = n == 1 ? name : name + " " + std::to_string(n);
            out[key] = pending;
            out[key].push_back("-> " + line.substr(line.find(" -> ") + 4));
            pending.clear();
        } else if (line.rfind("DrvStartDoc", 0) == 0 || line.rfind("DrvStartPage", 0) == 0) {
            pending.clear();
        }
    }
    return out;
}

inline std::u16string RecDriverPath()
{
    return std::u16string(kDriverDirectory) + u"brennagr.dll";
}
inline std::u16string RecConfigPath()
{
    return std::u16string(kDriverDirectory) + u"brennaui.dll";
}

// Writes the printer's fax recipient list ("FaxSendList" in printer data),
// one destination number an entry; false when it cannot be written.
inline bool WriteFaxRecipients(const char16_t *printerName, const std::vector<std::u16string> &numbers)
{
    std::vector<BYTE> list(FAX_LIST_HEADER_SIZE + numbers.size() * FAX_DESTINATION_SIZE, 0);
    std::memcpy(list.data(), u"HFAX001", 16);
    WORD count = static_cast<WORD>(numbers.size());
    std::memcpy(list.data() + 16, &count, sizeof count);
    for (size_t i = 0; i < numbers.size(); ++i) {
        FaxDestination d{};
        std::memcpy(d.destination, numbers[i].c_str(), std::min<size_t>(numbers[i].size(), 128) * 2);
        std::memcpy(list.data() + FAX_LIST_HEADER_SIZE + i * FAX_DESTINATION_SIZE, &d, sizeof d);
    }
    std::u16string name = printerName;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &printer, &all))
        return false;
    bool written = sto_WriteChunkedPrinterData(printer, list.data(), static_cast<DWORD>(list.size()), u"FaxSendList",
                                               u"FaxSendListSize") == 1;
    ClosePrinter(printer);
    return written;
}

// Outside a test (fuzz targets, benchmarks): in the current root, the font
// list a test's root has, the sample printer of a model with the settings library loaded, the job-record list
// made, the recording driver in place of the graphics module and this
// program's DrvDocumentEvent serving its events; false when it cannot be had.
inline bool ServeRecordedSample(const char16_t *printer, const char *model)
{
    if (!plt_WriteDefaultFontList() || !AddSamplePrinter(printer, model))
        return false;
    HMODULE self = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e4a0000));
    std::u16string module = std::u16string(kDriverDirectory) + u"brennaui.dll";
    itm_InitModulePaths(self, module.c_str());
    if (!itm_LoadSettingsLibrary(self))
        return false;
    DllInitialize(nullptr, DLL_PROCESS_ATTACH, nullptr);
    plt_GdiHostServeDriver(RecDriverPath().c_str(), RecEnableDriver);
    plt_GdiHostServeEvents(RecConfigPath().c_str(), DrvDocumentEvent);
    return true;
}

// The sample printer with the recording driver in place of the graphics
// module and this program's DrvDocumentEvent serving its events.
class EvtRecordingFixture : public EvtSettingsFixture {
protected:
    using EvtSettingsFixture::EvtSettingsFixture;
    void SetUp() override
    {
        EvtSettingsFixture::SetUp();
        if (HasFatalFailure())
            return;
        g_rec.Reset();
        DllInitialize(nullptr, DLL_PROCESS_ATTACH, nullptr);  // the job-record list
        plt_GdiHostServeDriver(RecDriverPath().c_str(), RecEnableDriver);
        plt_GdiHostServeEvents(RecConfigPath().c_str(), DrvDocumentEvent);
        plt_GdiHostClearLog();
    }
    void TearDown() override
    {
        plt_GdiHostServeEvents(RecConfigPath().c_str(), nullptr);
        plt_GdiHostServeDriver(RecDriverPath().c_str(), nullptr);
        g_rec.Reset();
        EXPECT_EQ(ui_GetJobRecordList()->head, nullptr) << "every record is freed";
        DllInitialize(nullptr, DLL_PROCESS_DETACH, nullptr);
        EvtSettingsFixture::TearDown();
    }
    // The answer of each document event in the host's log, in order: "STARTDOC 1".
    static std::vector<std::string> EventAnswers()
    {
        std::vector<std::string> out;
        for (const std::string &line : plt_GdiHostLog())
            if (line.rfind("DrvDocumentEvent ", 0) == 0) {
                size_t arrow = line.find(" -> ");
                out.push_back(line.substr(17, arrow - 17) + " " + line.substr(arrow + 4));
            }
        return out;
    }
};

} // namespace brtest
