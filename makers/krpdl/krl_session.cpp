// Sessions of the stand-in: the handle registry, the call log, scripted
// faults, the checks of block sizes and call order, and the job and page
// calls. One session per handle; sessions on other threads keep apart, and the
// shared state (registry, log, fault counters) is guarded.
//
// Switches (system settings of the root):
//   krpdl_log     Windows path of the call log (appended, one line a call)
//   krpdl_sheets  Windows folder for the rendered sheets (sheetNNNN.pbm/.png)
//   krpdl_render  "off" draws nothing (for benchmarks of the rest)
//   krpdl_fault   "KR_Name:n=value,...": from the n-th call of KR_Name on, the
//                 call answers value ("null" for KR_Initialize's handle)
// A session takes the switches as they stand at its KR_Initialize.
#include "krl.h"

#include <plt/paths.h>
#include <plt/root.h>
#include <plt/text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

std::mutex g_lock;  // registry, log and fault counters
// The largest page side in 600-dpi dots (3048 x 9000 tenths of a millimetre).
const int kLargestPage = 21260;
std::map<PDLHANDLE, KrlSession *> g_sessions;
std::set<PDLHANDLE> g_finalised;
DWORD g_nextId = 1;
DWORD g_calls[PDL_ENTRY_COUNT];
std::string g_script;  // the fault script the counts belong to

// Host path of a Windows path setting, or "".
std::string SettingPath(const char *name, bool folder)
{
    std::string value = plt_GetSetting(name);
    if (value.empty())
        return "";
    std::string host;
    std::u16string w = plt_FromUtf8(value);
    if (plt_MapPath(w.c_str(), host, true) != ERROR_SUCCESS)
        return "";
    if (folder)
        (void)CreateDirectoryW(w.c_str(), nullptr);
    return host;
}

// Appends lines to the call log at path (none for "").
void LogLines(const std::string &path, const std::string &lines)
{
    if (path.empty())
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (FILE *f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(lines.data(), 1, lines.size(), f);
        std::fclose(f);
    }
}

// The scripted answer of a call, if its fault has struck: counts the call.
bool ScriptedFault(const std::string &script, DWORD entry, std::string &value)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (script != g_script) {
        // A new script counts the calls from its own start.
        g_script = script;
        std::fill(std::begin(g_calls), std::end(g_calls), 0u);
    }
    DWORD n = ++g_calls[entry];
    std::string name = pdl_EntryName(entry);
    size_t pos = 0;
    while (pos < script.size()) {
        size_t end = script.find(',', pos);
        if (end == std::string::npos)
            end = script.size();
        std::string item = script.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = item.find(':'), eq = item.find('=');
        if (colon == std::string::npos || eq == std::string::npos || eq < colon)
            continue;
        if (item.substr(0, colon) != name)
            continue;
        DWORD from = static_cast<DWORD>(std::strtoul(item.substr(colon + 1, eq - colon - 1).c_str(), nullptr, 10));
        if (from && n >= from) {
            value = item.substr(eq + 1);
            return true;
        }
    }
    return false;
}

// Entry kinds for the order checks.
enum CallClass { CLASS_STATE, CLASS_MARK, CLASS_PATH, CLASS_NEVER, CLASS_OWN };

CallClass ClassOf(DWORD entry)
{
    switch (entry) {
    case PDL_INDEX_DrawScanline:
    case PDL_INDEX_DrawFont:
    case PDL_INDEX_GetMemSize:
    case PDL_INDEX_SetLogFont:
    case PDL_INDEX_DrawCodeFont:
    case PDL_INDEX_ErrorFinalize: return CLASS_NEVER;
    case PDL_INDEX_DrawPath:
    case PDL_INDEX_DrawLine:
    case PDL_INDEX_DrawRectangle:
    case PDL_INDEX_DrawImageMask:
    case PDL_INDEX_DrawImage:
    case PDL_INDEX_DrawCircleArc:
    case PDL_INDEX_DrawEllipseArc:
    case PDL_INDEX_DrawEllipseChord:
    case PDL_INDEX_DrawCirclePie:
    case PDL_INDEX_DrawEllipsePie:
    case PDL_INDEX_DrawBezier:
    case PDL_INDEX_DrawRoundRectangle:
    case PDL_INDEX_DrawDataFont: return CLASS_MARK;
    case PDL_INDEX_InitPath:
    case PDL_INDEX_ClosePath:
    case PDL_INDEX_MovePoint:
    case PDL_INDEX_AddLinePath:
    case PDL_INDEX_AddRectanglePath:
    case PDL_INDEX_AddEllipseArcPath:
    case PDL_INDEX_AddEllipseChordPath:
    case PDL_INDEX_AddEllipsePiePath:
    case PDL_INDEX_AddBezierPath:
    case PDL_INDEX_AddRoundRectanglePath: return CLASS_PATH;
    case PDL_INDEX_StartJob:
    case PDL_INDEX_EndJob:
    case PDL_INDEX_StartPage:
    case PDL_INDEX_EndPage:
    case PDL_INDEX_ShowPage:
    case PDL_INDEX_SetColorParameter:
    case PDL_INDEX_Initialize:
    case PDL_INDEX_Finalize:
    case PDL_INDEX_SendJobHeader:
    case PDL_INDEX_SendJobTrailer:
    case PDL_INDEX_SetRasterSmoothingMode: return CLASS_OWN;
    default: return CLASS_STATE;
    }
}

// The size word a block argument must carry; -1 for no block.
long long BlockSize(char kind)
{
    switch (kind) {
    case 'R': return PDL_RENDER_BLOCK_SIZE;
    case 'S': return PDL_SPOOL_BLOCK_SIZE;
    case 'C': return 0;
    case 'D': return PDL_DEVICE_BLOCK_SIZE;
    case 'G': return PDL_DEBUG_BLOCK_SIZE;
    case 'N': return PDL_NAME_BLOCK_SIZE;
    case 'M': return PDL_PAGE_MODE_SIZE;
    case 'U': return PDL_PAGE_SETUP_SIZE;
    default: return -1;
    }
}

// The order rule a call breaks in the session's state, or "".
std::string OrderFault(const KrlSession *s, DWORD entry)
{
    switch (entry) {
    case PDL_INDEX_StartJob: return s->inJob ? "a job is already started" : "";
    case PDL_INDEX_SetRasterSmoothingMode:
    case PDL_INDEX_SendJobHeader: return !s->inJob ? "no job is started" : s->inPage ? "a page is open" : "";
    case PDL_INDEX_StartPage: return !s->inJob ? "no job is started" : s->inPage ? "a page is already open" : "";
    case PDL_INDEX_SetColorParameter:
    case PDL_INDEX_EndPage: return !s->inPage ? "no page is open" : "";
    case PDL_INDEX_ShowPage: return !s->inPage ? "no page is open" : s->showed ? "the page is already shown" : "";
    case PDL_INDEX_SendJobTrailer:
    case PDL_INDEX_EndJob: return !s->inJob ? "no job is started" : s->inPage ? "a page is open" : "";
    default: break;
    }
    switch (ClassOf(entry)) {
    case CLASS_NEVER: return "the driver never calls it";
    case CLASS_MARK:
        return !s->inPage ? "it marks outside a page" : s->showed ? "it marks after the page is shown" : "";
    default: return "";
    }
}

// The job and page calls; 0 or -1 with a reason.
INT RunOwn(KrlSession *s, const KrlCall &c, std::string &why)
{
    switch (c.entry) {
    case PDL_INDEX_StartJob:
        s->inJob = true;
        s->headerSent = false;
        return 0;
    case PDL_INDEX_SetRasterSmoothingMode: return 0;
    case PDL_INDEX_SendJobHeader:
    case PDL_INDEX_SendJobTrailer: {
        const std::vector<BYTE> &b = c.args[0].bytes;
        if (c.args[0].null || b.size() < sizeof(JobBlockHead)) {
            why = "the job block is missing";
            return -1;
        }
        bool header = c.entry == PDL_INDEX_SendJobHeader;
        if (!header && s->language == KRL_PCLXL && !krl_PclEndSession(s)) {
            why = "WritePrinter failed";
            return -1;
        }
        if (!header && s->language == KRL_KRDL && s->headerSent) {
            psw_EndJob(&s->stream);
            if (!krl_FlushStream(s)) {
                why = "WritePrinter failed";
                return -1;
            }
        }
        if (!krl_Write(s, b.data() + sizeof(JobBlockHead), b.size() - sizeof(JobBlockHead))) {
            why = "WritePrinter failed";
            return -1;
        }
        if (header && s->language == KRL_PCLXL && !s->pclOpen &&
            !krl_PclBeginSession(s, b.data() + sizeof(JobBlockHead), b.size() - sizeof(JobBlockHead))) {
            why = "WritePrinter failed";
            return -1;
        }
        if (header && s->language == KRL_KRDL && !s->headerSent) {
            psw_BeginJob(&s->stream);
            if (!krl_FlushStream(s)) {
                why = "WritePrinter failed";
                return -1;
            }
        }
        s->headerSent = header;
        return 0;
    }
    case PDL_INDEX_EndJob:
        if (s->language == KRL_PCLXL && !krl_PclEndSession(s)) {
            why = "WritePrinter failed";
            return -1;
        }
        if (s->language == KRL_KRDL && s->headerSent) {
            // A job that ends without its trailer still closes its byte code.
            psw_EndJob(&s->stream);
            s->headerSent = false;
            if (!krl_FlushStream(s)) {
                why = "WritePrinter failed";
                return -1;
            }
        }
        s->inJob = false;
        return 0;
    case PDL_INDEX_StartPage: {
        if (c.args[0].null || c.args[2].null) {
            why = "a page block is missing";
            return -1;
        }
        std::memcpy(&s->pageMode, c.args[0].bytes.data(), sizeof(PdlPageMode));
        std::memcpy(&s->pageSetup, c.args[2].bytes.data(), sizeof(PdlPageSetup));
        const PdlPageMode &m = s->pageMode;
        if ((m.widthDots <= 0 && !(m.width > 0)) || (m.heightDots <= 0 && !(m.height > 0))) {
            why = "the page mode gives the sheet no size";
            return -1;
        }
        if (m.widthDots > kLargestPage || m.heightDots > kLargestPage || !(m.width <= kLargestPage) ||
            !(m.height <= kLargestPage)) {
            why = "the sheet is larger than the largest page (" + std::to_string(kLargestPage) + " dots)";
            return -1;
        }
        if (!krl_BeginPage(s)) {
            why = "out of memory for the page";
            return -1;
        }
        s->inPage = true;
        s->showed = false;
        return 0;
    }
    case PDL_INDEX_SetColorParameter: return 0;
    case PDL_INDEX_ShowPage:
        krl_MakeSheet(s, false);
        s->showed = true;
        return 0;
    case PDL_INDEX_EndPage: {
        if (!s->showed)
            krl_MakeSheet(s, true);  // a blank page: an empty sheet of its paper
        ++s->sheets;
        bool ok = krl_WriteSheet(s);
        krl_FreePage(&s->page);
        s->inPage = false;
        s->showed = false;
        if (!ok) {
            why = "the sheet could not be written (WritePrinter failed or the paper has no size)";
            return -1;
        }
        return 0;
    }
    default: why = "not a job or page call"; return -1;
    }
}

void FreeSession(KrlSession *s)
{
    krl_FreePage(&s->page);
    psw_Free(&s->stream);
    delete s;
}

}  // namespace

// Initialises a session from the six blocks; null when a block is wrong.
PDLHANDLE krl_Initialize(const KrlCall &call, PdlRenderBlock *render)
{
    std::string log = krl_FormatCall(call) + "\n";
    std::string why;
    const char *sig = krl_Signature(call.entry);
    for (size_t i = 0; sig[i] && why.empty(); ++i) {
        if (call.args[i].null || call.args[i].bytes.size() < 4)
            why = std::string("block ") + sig[i] + " is missing";
        else {
            DWORD size;
            std::memcpy(&size, call.args[i].bytes.data(), 4);
            if (static_cast<long long>(size) != BlockSize(sig[i]))
                why = "block " + std::to_string(i + 1) + " has the size word " + std::to_string(size) + ", not " +
                      std::to_string(BlockSize(sig[i]));
        }
    }
    std::string fault;
    std::string logPath = SettingPath("krpdl_log", false), script = plt_GetSetting("krpdl_fault");
    if (why.empty() && ScriptedFault(script, call.entry, fault))
        why = "scripted fault: null handle";
    if (!why.empty()) {
        LogLines(logPath, log + "# violation: KR_Initialize: " + why + "\n");
        return nullptr;
    }
    KrlSession *s = new KrlSession();
    std::memcpy(&s->device, call.args[0].bytes.data(), sizeof(PdlDeviceBlock));
    PdlSpoolBlock spool;
    std::memcpy(&spool, call.args[1].bytes.data(), sizeof(spool));
    s->printer = spool.printer;
    PdlNameBlock name;
    std::memcpy(&name, call.args[5].bytes.data(), sizeof(name));
    std::string language(name.name, strnlen(name.name, sizeof(name.name)));
    // The name may carry the driver directory before it.
    size_t slash = language.find_last_of("\\/");
    if (slash != std::string::npos)
        language = language.substr(slash + 1);
    if (language == "KRDL") {
        s->language = KRL_KRDL;
    } else if (language == "PCLXL") {
        s->language = KRL_PCLXL;
        if (render)
            render->pageLanguage = PDL_LANGUAGE_PCLXL;
        // At the device's resolution, within what a page buffer can hold.
        auto clamp = [](WORD r) {
            return r == 0     ? static_cast<WORD>(600)
                   : r < 75   ? static_cast<WORD>(75)
                   : r > 1200 ? static_cast<WORD>(1200)
                              : r;
        };
        s->renderX = clamp(s->device.resolutionX);
        s->renderY = clamp(s->device.resolutionY);
    } else {
        s->language = KRL_RECORDS;
    }
    s->rendering = plt_GetSetting("krpdl_render") != "off";
    s->sheetFolder = SettingPath("krpdl_sheets", true);
    s->logPath = logPath;
    s->faultScript = script;
    psw_Init(&s->stream);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        s->id = g_nextId++;
        s->handle = reinterpret_cast<PDLHANDLE>(static_cast<uintptr_t>(0x4B520000u + s->id));
        g_sessions[s->handle] = s;
    }
    // The maker's data file is only named here: an empty or unended name is noted.
    size_t pathLength = strnlen(spool.path, sizeof(spool.path));
    std::string note = pathLength == 0                    ? "# data file: none named\n"
                       : pathLength == sizeof(spool.path) ? "# data file: the name has no end\n"
                                                          : "# data file " + std::string(spool.path, pathLength) + "\n";
    LogLines(logPath, log + note);
    return s->handle;
}

// Runs one call on its session: log, checks, scripted fault, action.
INT krl_Run(PDLHANDLE h, const KrlCall &call, const std::string &refused)
{
    std::string line = krl_FormatCall(call) + "\n";
    std::string name = pdl_EntryName(call.entry);
    KrlSession *s = nullptr;
    bool finalised = false;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_sessions.find(h);
        if (it != g_sessions.end())
            s = it->second;
        finalised = g_finalised.count(h) != 0;
    }
    if (!s) {
        LogLines(SettingPath("krpdl_log", false), line + "# violation: " + name + ": " +
                                                      (finalised ? "the handle is finalised" : "unknown handle") +
                                                      "\n");
        return -1;
    }
    std::unique_lock<std::mutex> session(s->lock);
    std::string why = refused;
    const char *sig = krl_Signature(call.entry);
    for (size_t i = 0; sig[i] && why.empty(); ++i) {
        long long want = BlockSize(sig[i]);
        if (want < 0 || call.args[i].null)
            continue;
        DWORD size;
        std::memcpy(&size, call.args[i].bytes.data(), 4);
        if (size != want)
            why = "block " + std::to_string(i + 1) + " has the size word " + std::to_string(size) + ", not " +
                  std::to_string(want);
    }
    if (why.empty())
        why = OrderFault(s, call.entry);
    if (!why.empty()) {
        ++s->violations;
        std::string out = line + "# violation: " + name + ": " + why + "\n";
        LogLines(s->logPath, out);
        if (s->language == KRL_RECORDS)
            krl_Write(s, out.data(), out.size());
        return -1;
    }
    std::string fault;
    if (ScriptedFault(s->faultScript, call.entry, fault)) {
        LogLines(s->logPath, line + "# fault: " + name + " answers " + fault + "\n");
        return static_cast<INT>(std::strtol(fault.c_str(), nullptr, 10));
    }
    INT rc;
    if (call.entry == PDL_INDEX_Finalize) {
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_sessions.erase(h);
            g_finalised.insert(h);
        }
        // The count tells a test at a glance whether the driver kept every rule.
        LogLines(s->logPath, line + "# session " + std::to_string(s->id) + " ends with " +
                                 std::to_string(s->violations) + " violation(s)\n");
        session.unlock();
        FreeSession(s);
        return 0;
    }
    if (ClassOf(call.entry) == CLASS_OWN)
        rc = RunOwn(s, call, why);
    else
        rc = krl_Draw(s, call, why);
    std::string out = line;
    if (rc != 0)
        out += "# refused: " + name + ": " + why + "\n";
    else if (!why.empty())
        out += "# " + why + "\n";
    LogLines(s->logPath, out);
    if (s->language == KRL_RECORDS && s->headerSent && call.entry != PDL_INDEX_SendJobHeader)
        krl_Write(s, out.data(), out.size());
    return rc;
}
