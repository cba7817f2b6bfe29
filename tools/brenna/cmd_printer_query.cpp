// brenna printer query --printer NAME: runs the printer query from the source
// the port chooses and prints what it would set, storing nothing.
// brenna printer monitor --printer NAME [--clear]: writes the port monitor's
// "LM_InputTray" and "LM_" values from the port's device, as the monitor
// outside the system would.
#include "commands.h"
#include "tool_settings.h"

#include "windows.h"
#include "winspool.h"

#include "ddd_session.h"
#include "dmv.h"
#include "itm.h"
#include "itm_ids.h"
#include "pages/pcq.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"
#include "utl.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Two commands share ParseOptions and OpenTarget, which fills a QueryTarget whose destructor
// releases what was opened. The query command reads the user papers from the device settings,
// passes them to the printer query and prints each value returned with the rule or paper source it
// comes from. The monitor command opens a second handle with full access, deletes the values
// starting with "LM_" and, unless told only to clear, reads the device and writes them anew. It
// writes the tray table first, and the attributes of the model's rules follow only when that
// succeeded.
const char kQueryUsage[] = "usage: brenna printer query --printer NAME";
const char kMonitorUsage[] = "usage: brenna printer monitor --printer NAME [--clear]";
// A fixed number rather than a handle from the loader; it is passed to itm_InitModulePaths
// together with the driver module's path.
const HMODULE kToolModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x62726e00));

// The printer, its model, its port and the device name the query opens.
struct QueryTarget {
    // The struct owns the handle and the session, so pass it by reference: a copy would release
    // both a second time.
    HANDLE printer = nullptr;
    ModelSession *model = nullptr;
    std::u16string port, device;
    // Used only to name the source of the answer in messages; the query itself is not told of it
    // here.
    bool monitor = false;
    // Runs on each return of the two commands, also when OpenTarget stopped half way, hence the
    // null tests.
    ~QueryTarget()
    {
        if (model)
            ddd_CloseSession(model);
        if (printer)
            ClosePrinter(printer);
        itm_ReleaseModule();
    }
};

// On false the target may be partly filled; the caller just returns, and the destructor releases
// what is there.
bool OpenTarget(const std::string &name, QueryTarget &t, std::string &error)
{
    if (!RootIsMade(error))
        return false;
    if (!plt_InitSpooler()) {
        error = "cannot use the system root " + plt_RootDir();
        return false;
    }
    std::u16string module = std::u16string(PLT_DRIVER_DIRECTORY) + u"\\brennaui.dll";
    itm_InitModulePaths(kToolModule, module.c_str());
    if (!OpenPrinterAndModel(name, t.printer, t.model, error))
        return false;
    DWORD needed = 0;
    // Asks for the size alone. A size still at 0 afterwards means the printer cannot be read,
    // which the next test catches.
    GetPrinterW(t.printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    if (!needed || !GetPrinterW(t.printer, 2, info.data(), needed, &needed)) {
        error = "cannot read printer '" + name + "'";
        return false;
    }
    const auto *pi = reinterpret_cast<const PRINTER_INFO_2W *>(info.data());
    // The port name points into the local info buffer, so it is copied into the target before the
    // function ends.
    t.port = pi->pPortName ? pi->pPortName : u"";
    WORD code = 0;
    WCHAR *model = ddd_GetModelName(t.model, &code);
    // Copied first, because the block holding the name is freed right after.
    t.device = model ? model : u"";
    GlobalFree(model);
    t.monitor = pcq_UseMonitorData(t.printer) != FALSE;
    return true;
}

bool ParseOptions(int argc, char **argv, const char *command, const char *usage, std::string &printer, bool *clear,
                  std::string &error)
{
    for (int i = 0; i < argc; ++i) {
        // An option without its name falls through to the error below, and so does "--clear" when
        // the caller passes no flag for it, as the query command does.
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc)
            printer = argv[++i];
        else if (clear && !std::strcmp(argv[i], "--clear"))
            *clear = true;
        else {
            error = std::string(command) + ": unknown or incomplete option '" + argv[i] + "'\n" + usage;
            return false;
        }
    }
    if (printer.empty()) {
        error = std::string(command) + ": --printer is required\n" + usage;
        return false;
    }
    return true;
}

// The paper codes of the twenty user papers, slot by slot, as the device
// settings hold their sizes (items 5889 on for widths, 5909 on for heights).
const WORD kUserPaperCodes[ITEM_USER_PAPER_SLOTS] = {262, 263, 264, 265, 266, 287, 288, 289, 290, 291,
                                                     292, 293, 294, 295, 296, 297, 298, 299, 300, 301};

// The printer's user-defined papers from its device settings, as the device
// options tab hands them to the query; false when the settings cannot be read.
bool ReadUserPapers(QueryTarget &t, std::vector<UserPaperEntry> &papers, std::string &error)
{
    if (!TakeSettingsLibrary(error))
        return false;
    auto device = std::make_unique<DeviceSettings>();
    std::memset(device.get(), 0, sizeof(DeviceSettings));
    bool ok = dmv_LoadDeviceSettings(t.printer, device.get(), t.model) != 0;
    // With ok false the loop does not run, so a failed load adds no papers and still reaches the
    // unloading below.
    for (WORD slot = 0; ok && slot < ITEM_USER_PAPER_SLOTS; ++slot) {
        INT width = itm_ReadIntItem(static_cast<WORD>(ITEM_USER_PAPER_WIDTH + slot), nullptr, device.get());
        INT height = itm_ReadIntItem(static_cast<WORD>(ITEM_USER_PAPER_HEIGHT + slot), nullptr, device.get());
        // The codes have a gap and cannot be computed from the slot: slot 4 is 266 but slot 5 is
        // 287, whose width is item 5894 and height item 5914.
        papers.push_back({kUserPaperCodes[slot], static_cast<WORD>(width), static_cast<WORD>(height)});
    }
    itm_UnloadSettingsLibrary();
    if (!ok)
        error = "the printer's user papers cannot be read from its device settings";
    return ok;
}

// The device-query rule (1-based table position) whose setting is item; 0 for none.
WORD RuleOf(ModelSession *model, WORD item)
{
    WORD count = ddd_GetRecordCount(model->mainFile, DDD_T_QUERY_RULE);
    // The test for 0 matters at a count of 65535: n would wrap to 0 after the last record and the
    // loop would not end.
    for (WORD n = 1; n <= count && n != 0; ++n) {
        void *record = nullptr;
        WORD found = 0;
        if (ddd_LoadRecordByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_T_QUERY_RULE, n, &record) ==
                DDD_OK &&
            record && static_cast<const QueryRuleRecord *>(record)->key == item)
            found = n;
        // The record is released before the match is returned; found holds the position, not a
        // pointer into the record. The first match wins.
        if (record)
            ddd_FreeRecord(&record, -1);
        if (found)
            return found;
    }
    return 0;
}

// The paper-source key whose tray items hold item; 0 for none.
WORD SourceOf(WORD item)
{
    // The order decides the answer: an item held by several sources is credited to the first of
    // them in this list.
    const WORD keys[] = {1, 269, 272, 3, 270, 271};
    for (WORD key : keys) {
        WORD items[5] = {};
        if (utl_GetModeSettingIds(key, items))
            for (WORD i : items)
                if (i == item)
                    return key;
    }
    return 0;
}

// Strings are shown in quotes, a missing one as an empty pair. Other types are shown as unsigned
// numbers made of their raw bytes.
std::string ValueText(const ValueRecord &v)
{
    if (v.type == ITEM_TYPE_STRING)
        return v.value.pointer ? "\"" + plt_ToUtf8(static_cast<const WCHAR *>(v.value.pointer)) + "\"" : "\"\"";
    ULONGLONG n = 0;
    // At most eight bytes go into a zeroed number, so shorter values keep high bytes of 0: the two
    // bytes 05 01 print as 261.
    std::memcpy(&n, v.value.bytes, v.size < 8 ? v.size : 8);
    return std::to_string(n);
}

// The tray flag chooses how the origin is found: by paper source for tray values, by query rule
// for the rest. A rule number of 0 means that no rule sets the item.
void PrintValues(const char *what, ModelSession *model, const ValueRecord *values, DWORD count, bool tray)
{
    for (DWORD i = 0; i < count; ++i) {
        const ValueRecord &v = values[i];
        std::string from = tray ? (SourceOf(v.item) ? "paper source " + std::to_string(SourceOf(v.item)) + " by its mapping"
                                                    : "custom media name")
                                : "rule " + std::to_string(RuleOf(model, v.item));
        std::printf("%s %u (%s) = %s  from %s\n", what, v.item, SettingName(model, v.item).c_str(),
                    ValueText(v).c_str(), from.c_str());
    }
}

// The monitor's media type code of a media name; 0 ("Anything") when none matches.
INT MediaCode(const WCHAR *name)
{
    // Tries the codes in rising order and takes the first exact match, so an unknown name and the
    // name of code 0 give the same result.
    for (INT code = 0; code <= 30; ++code)
        if (std::u16string(pcq_MonitorMediaName(code)) == name)
            return code;
    return 0;
}

// Stores all values as REG_BINARY, texts included, with the size in bytes. The name is copied and
// the const cast away because SetPrinterDataW takes pointers that are not const.
bool PutValue(HANDLE printer, const std::u16string &name, const void *bytes, DWORD size)
{
    std::u16string n = name;
    return SetPrinterDataW(printer, n.data(), REG_BINARY, static_cast<BYTE *>(const_cast<void *>(bytes)), size) ==
           ERROR_SUCCESS;
}

void ClearMonitorValues(HANDLE printer)
{
    // Names are gathered first and deleted afterwards, since deleting during the enumeration could
    // shift the indexes and make the loop pass over values.
    std::vector<std::u16string> names;
    std::vector<BYTE> data(1 << 17);
    for (DWORD index = 0;; ++index) {
        WCHAR name[512];
        DWORD nameBytes = 0, type = 0, dataBytes = 0;
        if (EnumPrinterDataW(printer, index, name, sizeof name, &nameBytes, &type, data.data(),
                             static_cast<DWORD>(data.size()), &dataBytes) != ERROR_SUCCESS)
            break;
        std::u16string n = name;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix; "LM_InputTray" is covered as well.
        if (n.rfind(u"LM_", 0) == 0)
            names.push_back(n);
    }
    for (std::u16string &n : names)
        DeletePrinterDataW(printer, n.data());
}

} // namespace

int RunPrinterQuery(int argc, char **argv)
{
    std::string name, error;
    if (!ParseOptions(argc, argv, "printer query", kQueryUsage, name, nullptr, error))
        return Fail(error);
    QueryTarget t;
    if (!OpenTarget(name, t, error))
        return Fail("printer query: " + error);
    std::vector<UserPaperEntry> users;
    if (!ReadUserPapers(t, users, error))
        return Fail("printer query: " + error);
    PrinterConfigResult result = {};
    // All user papers are passed on, also those without a size; the list printed below leaves
    // those out.
    if (!pcq_QueryPrinterConfigFor(nullptr, t.printer, t.model, t.port.c_str(), t.device.c_str(),
                                   static_cast<DWORD>(users.size()), users.data(), &result))
        return Fail("printer query: the printer on port " + plt_ToUtf8(t.port) + " gave no usable answer (" +
                    (t.monitor ? "port monitor data" : "device-access library") + ")");
    std::printf("printer '%s' on port %s, answered by the %s\n", name.c_str(), plt_ToUtf8(t.port).c_str(),
                t.monitor ? "port monitor's data" : "device-access library");
    for (const UserPaperEntry &u : users)
        if (u.width && u.height)
            std::printf("user paper %u = %u x %u  from the device settings\n", u.paperCode, u.width, u.height);
    // The address is optional in a usable answer, so its absence is reported and is no failure.
    if (result.address)
        std::printf("address %u = %s\n", result.address->item, ValueText(*result.address).c_str());
    else
        std::printf("address: none\n");
    PrintValues("option", t.model, result.targetValues, result.targetCount, false);
    PrintValues("setting", t.model, result.otherValues, result.otherCount, false);
    PrintValues("tray", t.model, result.trayValues, result.trayCount, true);
    // Must come after the last print, because the lines above read their values straight from the
    // result.
    pcq_FreeQueryResult(&result);
    return 0;
}

int RunPrinterMonitor(int argc, char **argv)
{
    std::string name, error;
    bool clear = false;
    if (!ParseOptions(argc, argv, "printer monitor", kMonitorUsage, name, &clear, error))
        return Fail(error);
    QueryTarget t;
    if (!OpenTarget(name, t, error))
        return Fail("printer monitor: " + error);
    // The monitor writes with administrator rights.
    std::u16string wide = plt_FromUtf8(name);
    // The target's own handle stays in use for reading the port and device; writing printer data
    // needs this second one with more rights.
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE writer = nullptr;
    if (!OpenPrinterW(wide.data(), &writer, &defaults))
        return Fail("printer monitor: cannot open '" + name + "' for writing");
    // Closes the writing handle on each of the returns that follow.
    struct Closer {
        HANDLE h;
        ~Closer() { ClosePrinter(h); }
    } closer{writer};
    // Clearing comes before the device is opened, so an attribute the device no longer answers
    // leaves no old value behind. The old values are also gone if a later step fails.
    ClearMonitorValues(writer);
    if (clear) {
        std::printf("monitor values of '%s' cleared\n", name.c_str());
        return 0;
    }
    DeviceOpenInfo info;
    PcqLibrary library = {};
    if (!pcq_MakeOpenInfo(t.printer, t.model, t.port.c_str(), t.device.c_str(), &info) ||
        !pcq_OpenDevice(nullptr, &info, &library, PCQ_MODE_QUERY, nullptr))
        return Fail("printer monitor: the device file of port " + plt_ToUtf8(t.port) + " is missing or damaged");
    // The trays as the monitor's records: sizes in tenths of a millimetre.
    bool ok = true;
    INT count = 0;
    std::vector<BYTE> trays;
    // No trays is a valid answer. The upper limit keeps each tray number within the WORD that
    // pcq_GetAttribute is given as index.
    ok = pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &library, u"NumberOfInputTray", 0, &count) == 1 && count >= 0 &&
         count <= 0xFFFF;
    if (ok) {
        // A four-byte count is followed by 32 bytes a tray: three trays take 100 bytes, and the
        // last one starts at 68.
        trays.resize(4 + 32 * static_cast<size_t>(count));
        DWORD n = static_cast<DWORD>(count);
        std::memcpy(trays.data(), &n, 4);
    }
    for (INT i = 0; ok && i < count; ++i) {
        WORD index = static_cast<WORD>(i);
        // Eight numbers make one record: 0 the tray index, 1 and 2 the capacity level and
        // sub-code, 3 the media code, 5 and 6 the two dimensions, 7 the direction. Number 4 stays
        // 0.
        INT fields[8] = {};
        INT sheets = 0;
        WCHAR media[PCQ_STRING_CHARS] = {}, model[PCQ_STRING_CHARS] = {};
        // These five attributes are required: if one is missing, the loop ends and no tray table
        // is written at all.
        ok = pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &library, u"InputTrayIndex", index, &fields[0]) == 1 &&
             pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &library, u"InputTrayMediaDirection", index, &fields[7]) ==
                 1 &&
             pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &library, u"InputTrayMediaDimFeedDirChosen", index,
                              &fields[5]) == 1 &&
             pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &library, u"InputTrayMediaDimXFeedDirChosen", index,
                              &fields[6]) == 1 &&
             pcq_GetAttribute(PCQ_KIND_STRING, nullptr, &library, u"InputTrayMediaType", index, media) == 1;
        if (!ok)
            break;
        // Capacity, when the device tells it: 250 sheets level 3 (sub-code 1 for a large tray), 500 level 4.
        if (pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, &library, u"InputTrayMaxCapacityInSheets", index, &sheets) ==
                1 &&
            pcq_GetAttribute(PCQ_KIND_STRING, nullptr, &library, u"InputTrayModelName", index, model) == 1) {
            // Other capacities give level 0. If the device does not answer, both numbers keep
            // their 0 and the tray is still recorded.
            fields[1] = sheets == 250 ? 3 : sheets == 500 ? 4 : 0;
            fields[2] = sheets == 250 && std::u16string(model).find(u"(L)") != std::u16string::npos ? 1 : 0;
        }
        fields[3] = MediaCode(media);
        // The device's figures are a hundred times finer than the record's: 297000 becomes 2970,
        // and any remainder is dropped.
        fields[5] /= 100;
        fields[6] /= 100;
        std::memcpy(trays.data() + 4 + 32 * static_cast<size_t>(i), fields, 32);
    }
    // The table is written in one go, once all trays have been read.
    ok = ok && PutValue(writer, u"LM_InputTray", trays.data(), static_cast<DWORD>(trays.size()));
    // Every attribute the model's rules ask for, of the size its kind has.
    unsigned values = 0;
    WORD rules = ddd_GetRecordCount(t.model->mainFile, DDD_T_QUERY_RULE);
    // Skipped entirely when the trays failed; the test for 0 guards against wrapping as in RuleOf.
    for (WORD n = 1; ok && n <= rules && n != 0; ++n) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_FULL, t.model->mainFile, t.model->linkedFile, DDD_T_QUERY_RULE, n, &record) !=
                DDD_OK ||
            !record) {
            if (record)
                ddd_FreeRecord(&record, -1);
            continue;
        }
        const QueryRuleRecord *rule = static_cast<const QueryRuleRecord *>(record);
        const WCHAR *attribute = nullptr;
        // A composite rule is read as an integer if its 0x80 flag is set; otherwise its kind
        // becomes 0 and the rule is passed over below.
        INT kind = rule->kind == PCQ_KIND_COMPOSITE ? ((rule->flags & 0x80) ? PCQ_KIND_INTEGER : 0) : rule->kind;
        // The lowest flag bit says that the rule carries its own index; without it index 0 is
        // read. A composite rule with flags 0x81 is thus read as an integer at the index in extra.
        WORD index = (rule->flags & 1) ? rule->extra : 0;
        // Only rules with exactly one attribute name give a value, as the value is named after
        // that attribute.
        if (kind && rule->attributeNames.count == 1 && ddd_GetQueryAttribute(rule, 1, &attribute) == DDD_OK &&
            attribute) {
            std::u16string valueName = std::u16string(u"LM_") + attribute;
            if (kind == PCQ_KIND_STRING) {
                WCHAR text[PCQ_STRING_CHARS] = {};
                // The whole zero-filled buffer is stored, so the size of the value does not depend
                // on the length of the text.
                if (pcq_GetAttribute(kind, nullptr, &library, attribute, index, text) == 1 &&
                    PutValue(writer, valueName, text, sizeof text))
                    ++values;
            } else {
                DWORD value = 0;
                if (pcq_GetAttribute(kind, nullptr, &library, attribute, index, &value) == 1 &&
                    PutValue(writer, valueName, &value, kind == PCQ_KIND_BOOLEAN ? 2 : 4))
                    ++values;
            }
        }
        ddd_FreeRecord(&record, -1);
    }
    // Closed before the result is tested, so both outcomes pass here. The loops above must leave
    // by break or by the flag, not by return.
    pcq_LibCloseDevice(&library, library.device);
    if (!ok)
        return Fail("printer monitor: the device of port " + plt_ToUtf8(t.port) + " does not tell its trays");
    std::printf("monitor values of '%s': %d trays, %u attributes\n", name.c_str(), count, values);
    return 0;
}

} // namespace brenna
