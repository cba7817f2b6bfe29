// The whole printer query: the model's device-query rules, its paper sources
// and mappings, and the trays the printer reports, turned into setting values.
#include "pages/pcq.h"
#include "pages/dvp_pages.h"

#include "engine/pge.h"
#include "trc.h"
#include "utl.h"

#include <cstring>
#include <vector>

namespace {

// Turns a printer's state into setting values, read either through a printer handle with monitor
// data or through the device library opened for the query. A full query works in order: the
// network address (library route only), the values of the model's query rules, then the tray
// values, whose source rules are tested against the values just read. Model records are visited
// one at a time and freed right after, so whatever outlives a visit is copied. A text belongs to
// the ValueRecord that points at it, and pcq_FreeQueryResult releases a whole result.
const WORD kFlagUseIndex = 0x01;
const WORD kFlagNoValue = 0x08;
const WORD kFlagThresholds = 0x40;
const WORD kFlagMapped = 0x80;
const DWORD kFeedFlagField = 26;
const DWORD kSelectField = 37;

// Null gives an empty string, and text beyond PCQ_STRING_CHARS - 1 characters is cut. The caller
// owns the copy and must release it with delete[], as FreeValues does for string records.
WCHAR *CopyText(const WCHAR *text)
{
    size_t n = 0;
    while (text && n < PCQ_STRING_CHARS - 1 && text[n])
        ++n;
    WCHAR *copy = new WCHAR[n + 1];
    if (n)
        std::memcpy(copy, text, n * sizeof(WCHAR));
    copy[n] = 0;
    return copy;
}

// Counts the terminator too: "A4" gives 2 * 2 + 2 = 6 bytes. The text must not be null.
DWORD TextBytes(const WCHAR *text)
{
    DWORD n = 0;
    while (text[n])
        ++n;
    return n * 2 + 2;
}

// The type alone decides whether a value is a pointer to release, so a string record must hold
// null or a new[] text that no other record shares.
void FreeValues(ValueRecord *values, DWORD count)
{
    for (DWORD i = 0; values && i < count; ++i)
        if (values[i].type == ITEM_TYPE_STRING)
            delete[] static_cast<WCHAR *>(values[i].value.pointer);
    delete[] values;
}

// Callers must take the vector's size before this call, because it comes back empty.
ValueRecord *Detach(std::vector<ValueRecord> &values)
{
    // At least one zeroed element is allocated, so an empty list still gives a non-null array to
    // go with its count of 0.
    ValueRecord *array = new ValueRecord[values.empty() ? 1 : values.size()]();
    if (!values.empty())
        std::memcpy(array, values.data(), values.size() * sizeof(ValueRecord));
    // The bytewise copy has handed the texts to the array. Clearing the vector drops the old
    // records without freeing those texts.
    values.clear();
    return array;
}

// A typed number of a value list as unsigned 64 bits, from its stored length.
ULONGLONG SlotNumber(WORD length, const void *value)
{
    // Starting from zero extends short values without a sign: the stored bytes 34 12 give 0x1234,
    // and a two-byte 0xFFFF gives 65535, not -1. A null value gives 0.
    ULONGLONG n = 0;
    if (value)
        std::memcpy(&n, value, length < 8 ? length : 8);
    return n;
}

// The result of pair n (0-based) put into the rule's value; false when the list has no such pair.
bool PairResult(const void *rule, WORD pair, ValueRecord *out)
{
    WORD length = 0, type = 0;
    const void *value = nullptr;
    // The list is flat and its entries count from 1, key before result: pair 0 is entries 1 and 2,
    // pair 3 is entries 7 and 8.
    if (ddd_GetValueListEntry(rule, static_cast<WORD>(pair * 2 + 2), &length, &type, &value) != DDD_OK)
        return false;
    // RuleValue has already set the type from the rule, and the entry must agree with it: text for
    // a string setting, a number for the others. A mismatch yields no value.
    if (out->type == ITEM_TYPE_STRING) {
        if (type != ITEM_TYPE_STRING || !value)
            return false;
        out->value.pointer = CopyText(static_cast<const WCHAR *>(value));
        out->size = TextBytes(static_cast<const WCHAR *>(out->value.pointer));
        return true;
    }
    if (type == ITEM_TYPE_STRING)
        return false;
    out->value.raw = SlotNumber(length, value);
    return true;
}

// A text key returns false and leaves *key untouched, so both search loops in RuleValue pass over
// that pair.
bool PairKey(const void *rule, WORD pair, ULONGLONG *key)
{
    WORD length = 0, type = 0;
    const void *value = nullptr;
    if (ddd_GetValueListEntry(rule, static_cast<WORD>(pair * 2 + 1), &length, &type, &value) != DDD_OK ||
        type == ITEM_TYPE_STRING)
        return false;
    *key = SlotNumber(length, value);
    return true;
}

WORD PairCount(const QueryRuleRecord *rule)
{
    // A last key without a result drops out: 7 entries make 3 pairs.
    return static_cast<WORD>(rule->values.count / 2);
}

WORD NameCount(const QueryRuleRecord *rule)
{
    return rule->attributeNames.count;
}

// One rule's value; false when it yields none.
bool RuleValue(const QueryRuleRecord *rule, HANDLE printer, PcqLibrary *library, ValueRecord *out)
{
    *out = ValueRecord{};
    out->item = rule->key;
    out->type = rule->valueType;
    // Numbers keep this length from the rule, while texts that are stored get their measured size
    // instead.
    out->size = rule->valueLength;
    const WCHAR *name = nullptr;
    if (rule->kind != PCQ_KIND_COMPOSITE) {
        if (NameCount(rule) != 1 || ddd_GetQueryAttribute(rule, 1, &name) != DDD_OK || !name)
            return false;
        // Without the flag the attribute is read at index 0, whatever extra holds.
        WORD index = (rule->flags & kFlagUseIndex) ? rule->extra : 0;
        if (rule->kind == PCQ_KIND_STRING) {
            // Text goes only into a string setting.
            if (out->type != ITEM_TYPE_STRING)
                return false;
            // On success this buffer itself becomes the value, so only the exits that store no
            // text free it.
            WCHAR *text = new WCHAR[PCQ_STRING_CHARS]();
            if (pcq_GetAttribute(rule->kind, printer, library, name, index, text) != 1) {
                delete[] text;
                return false;
            }
            // A rule that keeps no value still says the attribute was read.
            if (rule->flags & kFlagNoValue) {
                // The record goes out with a null pointer, which FreeValues can pass to delete[]
                // without effect.
                delete[] text;
                return true;
            }
            out->size = TextBytes(text);
            out->value.pointer = text;
            return true;
        }
        DWORD value = 0;
        if (pcq_GetAttribute(rule->kind, printer, library, name, index, &value) != 1)
            return false;
        if (!(rule->flags & kFlagNoValue))
            out->value.raw = value;
        return true;
    }
    // This flag is tested before the mapped one, so a rule carrying both is treated as a threshold
    // rule. It needs exactly three names, read in the order in which pcq_VersionNumber packs them.
    if (rule->flags & kFlagThresholds) {
        if (NameCount(rule) != 3)
            return false;
        if (printer) {
            out->value.raw = 1;
            return true;
        }
        INT parts[3] = {};
        for (WORD n = 0; n < 3; ++n)
            if (ddd_GetQueryAttribute(rule, static_cast<WORD>(n + 1), &name) != DDD_OK || !name ||
                pcq_GetAttribute(PCQ_KIND_INTEGER, nullptr, library, name, 0, &parts[n]) != 1)
                return false;
        ULONGLONG number = pcq_VersionNumber(parts[0], parts[1], parts[2]);
        WORD pairs = PairCount(rule);
        if (!pairs)
            return false;
        // The last pair is the fallback when no key exceeds the number. Each key is an upper bound
        // that is itself excluded, and the first match wins, so keys need ascending order. With
        // keys 0x010200, 0x020000 and 0x030000, version 1, 2, 3 is 0x010203: the first key is not
        // greater, the second is, so pair 1 is chosen.
        WORD chosen = static_cast<WORD>(pairs - 1);
        for (WORD p = 0; p < pairs; ++p) {
            ULONGLONG key = 0;
            if (PairKey(rule, p, &key) && key > number) {
                chosen = p;
                break;
            }
        }
        return PairResult(rule, chosen, out);
    }
    if (rule->flags & kFlagMapped) {
        INT read = 0;
        if (NameCount(rule) != 1 || ddd_GetQueryAttribute(rule, 1, &name) != DDD_OK || !name ||
            pcq_GetAttribute(PCQ_KIND_INTEGER, printer, library, name, 0, &read) != 1)
            return false;
        // The first equal key decides, even if its result then proves unusable. The reading is
        // compared as unsigned 32 bits: -1 matches a four-byte key of 0xFFFFFFFF but not a
        // two-byte 0xFFFF, which is 65535.
        for (WORD p = 0; p < PairCount(rule); ++p) {
            ULONGLONG key = 0;
            if (PairKey(rule, p, &key) && key == static_cast<DWORD>(read))
                return PairResult(rule, p, out);
        }
    }
    return false;
}

// Every record of a type, each handed to visit; false when one cannot be read.
template <typename Visit>
bool EachRecord(ModelSession *model, WORD type, bool whole, Visit visit)
{
    WORD count = ddd_GetRecordCount(model->mainFile, type);
    // With 65535 records the 16-bit index would wrap to 0 and stay below the count, so the test
    // for 0 ends the loop.
    for (WORD index = 1; index <= count && index != 0; ++index) {
        void *record = nullptr;
        WORD status = ddd_LoadRecordByIndex(DDD_FULL, model->mainFile, model->linkedFile, type, index, &record);
        if (status != DDD_OK || !record) {
            if (record)
                ddd_FreeRecord(&record, -1);
            // With whole set, one unreadable record fails the walk. Without it the record is
            // skipped, so a bad query rule costs only its own value.
            if (whole) {
                trc_Printf(TEXT("The printer query cannot read record %u of type %u."), index, type);
                return false;
            }
            continue;
        }
        // The record is freed as soon as visit returns, so a visitor must copy what it keeps. A
        // visitor's false stops the walk and also becomes the walk's result.
        bool ok = visit(record);
        ddd_FreeRecord(&record, -1);
        if (!ok)
            return false;
    }
    return true;
}

// The buffer must hold PCQ_OPEN_TEXT_CHARS bytes. The terminator is converted as well, so empty
// text succeeds with one byte, while null text or text that does not fit fails.
bool ToAnsi(LPCWSTR text, CHAR *out)
{
    out[0] = 0;
    return text && WideCharToMultiByte(CP_ACP, 0, text, -1, out, PCQ_OPEN_TEXT_CHARS, nullptr, nullptr) > 0;
}

bool ModelText(ModelFile *file, WORD number, CHAR *out)
{
    WCHAR *text = nullptr;
    bool ok = ddd_GetModelString(file, number, &text) == DDD_OK && ToAnsi(text, out);
    GlobalFree(text);
    return ok;
}

} // namespace

// The final reset clears pointers and counts, so calling this again on the same result frees
// nothing twice.
void pcq_FreeQueryResult(PrinterConfigResult *result)
{
    if (!result)
        return;
    FreeValues(result->address, result->address ? 1 : 0);
    FreeValues(result->targetValues, result->targetCount);
    FreeValues(result->trayValues, result->trayCount);
    FreeValues(result->otherValues, result->otherCount);
    *result = PrinterConfigResult{};
}

// Rules without a value are left out, so success can come with both counts at 0. Values of the
// PCQ_TARGET_CHOICE group become the targets, which the full query later passes to pcq_ReadTrays
// as input for the source conditions. The caller owns both arrays.
INT pcq_ReadModelAttributes(ModelSession *model, HANDLE printer, PcqLibrary *library, ValueRecord **targets,
                            DWORD *targetCount, ValueRecord **others, DWORD *otherCount)
{
    if (!model || !targets || !targetCount || !others || !otherCount)
        return 0;
    std::vector<ValueRecord> choice, direct;
    EachRecord(model, DDD_T_QUERY_RULE, false, [&](void *record) {
        const QueryRuleRecord *rule = static_cast<const QueryRuleRecord *>(record);
        ValueRecord value;
        if (RuleValue(rule, printer, library, &value))
            (rule->group == PCQ_TARGET_CHOICE ? choice : direct).push_back(value);
        return true;
    });
    *targetCount = static_cast<DWORD>(choice.size());
    *otherCount = static_cast<DWORD>(direct.size());
    *targets = Detach(choice);
    *others = Detach(direct);
    return 1;
}

void pcq_FreeModelTrays(ModelTrayInfo *trays, DWORD trayCount)
{
    for (DWORD i = 0; trays && i < trayCount; ++i)
        delete[] trays[i].papers;
    delete[] trays;
}

INT pcq_ReadModelTrays(ModelSession *model, const ValueRecord *values, DWORD valueCount, ModelTrayInfo **trays,
                       DWORD *trayCount)
{
    if (!model || !trays || !trayCount)
        return 0;
    *trays = nullptr;
    *trayCount = 0;
    std::vector<ModelTrayInfo> list;
    bool ok = EachRecord(model, DDD_T_SOURCE_A, true, [&](void *record) {
        const SourceRecord *source = static_cast<const SourceRecord *>(record);
        ModelTrayInfo tray = {};
        tray.trayKey = source->head.id;
        SizePair low = {}, high = {};
        ddd_GetSourceMinSize(record, &low);
        ddd_GetSourceMaxSize(record, &high);
        tray.minWidth = low.cx;
        tray.minHeight = low.cy;
        tray.maxWidth = high.cx;
        tray.maxHeight = high.cy;
        WORD *papers = new WORD[source->paperIds.count ? source->paperIds.count : 1]();
        WORD n = 0;
        // Unreadable paper ids leave no gap, because n moves only on success and the next id
        // reuses the slot. If the second of three fails, paperCount is 2.
        for (WORD k = 1; k <= source->paperIds.count; ++k)
            if (ddd_GetSourcePaper(record, k, &papers[n]) == DDD_OK)
                ++n;
        tray.paperCount = n;
        tray.papers = papers;
        list.push_back(tray);
        return true;
    });
    // A model without source records counts as a failure. Until the final copy the list owns the
    // paper arrays, so they are freed here.
    if (!ok || list.empty()) {
        for (ModelTrayInfo &t : list)
            delete[] t.papers;
        return 0;
    }
    for (ModelTrayInfo &tray : list) {
        bool found = false;
        EachRecord(model, DDD_T_SOURCE_RULE, true, [&](void *record) {
            const SourceRuleRecord *rule = static_cast<const SourceRuleRecord *>(record);
            INT holds = 0;
            // An error in the conditions ends the search with no number.
            if (!pcq_EvaluateConditions(&rule->conditions, values, valueCount, &holds))
                return false;
            if (!holds)
                return true;
            // A rule that holds but does not map this tray leaves the search running. For trayKey
            // 5, a mapping with second 5 and third 2 sets deviceTray to 2 and stops.
            for (WORD m = 0; m < rule->mappings.count; ++m)
                if (rule->mappings.items[m].second == tray.trayKey) {
                    tray.deviceTray = rule->mappings.items[m].third;
                    found = true;
                    return false;
                }
            return true;
        });
        // The walk returns false after a match as well as after an error, so only found tells them
        // apart. A tray without a match gets 0.
        if (!found)
            tray.deviceTray = 0;
    }
    *trayCount = static_cast<DWORD>(list.size());
    *trays = new ModelTrayInfo[list.size()];
    // The copy hands the paper arrays to the caller, who releases them through pcq_FreeModelTrays.
    std::memcpy(*trays, list.data(), list.size() * sizeof(ModelTrayInfo));
    return 1;
}

INT pcq_ReadTrays(ModelSession *model, HANDLE printer, PcqLibrary *library, const ValueRecord *values,
                  DWORD valueCount, const UserPaperEntry *userPapers, DWORD userCount, ValueRecord **out,
                  DWORD *outCount)
{
    if (!model || !out || !outCount)
        return 0;
    *out = nullptr;
    *outCount = 0;
    std::vector<ModelPaperEntry> papers;
    std::vector<ModelMediaEntry> media;
    bool ok = EachRecord(model, DDD_T_PAPER, true, [&](void *record) {
        const PaperRecord *p = static_cast<const PaperRecord *>(record);
        papers.push_back({p->head.id, p->size.cx, p->size.cy});
        return true;
    });
    ok = ok && EachRecord(model, DDD_T_VALUE_NAME, true, [&](void *record) {
        const ValueNameRecord *v = static_cast<const ValueNameRecord *>(record);
        // The name is copied because its record is freed after the visit. The copies last until
        // the end of this function.
        media.push_back({v->head.id, CopyText(v->name)});
        return true;
    });
    ModelTrayInfo *modelTrays = nullptr;
    DWORD modelTrayCount = 0;
    TrayInfo *trays = nullptr;
    DWORD trayCount = 0;
    // The device is asked for its trays last, once the model has supplied papers, media and trays.
    // A failure at any step falls through to the shared cleanup, where pointers still null are
    // harmless.
    ok = ok && !papers.empty() && !media.empty() &&
         pcq_ReadModelTrays(model, values, valueCount, &modelTrays, &modelTrayCount) &&
         pcq_ReadDeviceTrays(printer, library, &trays, &trayCount);
    std::vector<ValueRecord> list;
    if (ok) {
        BOOL feedFlag = (ddd_GetHeaderNumber(model->mainFile, kFeedFlagField, 4, 0) & 0x80000000u) != 0;
        for (DWORD i = 0; i < trayCount; ++i) {
            ValueRecord five[5];
            WORD code = 0;
            WCHAR custom[PCQ_STRING_CHARS] = {};
            DWORD n = pcq_BuildTrayValues(&trays[i], modelTrays, modelTrayCount, papers.data(),
                                          static_cast<DWORD>(papers.size()), userPapers, userCount, media.data(),
                                          static_cast<DWORD>(media.size()), feedFlag, five, &code, custom);
            // Only the first n records are filled in and taken over.
            list.insert(list.end(), five, five + n);
            WORD nameItem = 0;
            // A custom media name becomes an extra record right after its tray's values, provided
            // the tray gave values and its code has a matching item.
            if (n && custom[0] && dvp_CustomMediaItem(code, &nameItem)) {
                ValueRecord name = {};
                name.item = nameItem;
                name.type = ITEM_TYPE_STRING;
                name.value.pointer = CopyText(custom);
                name.size = TextBytes(custom);
                list.push_back(name);
            }
        }
    }
    delete[] trays;
    pcq_FreeModelTrays(modelTrays, modelTrayCount);
    for (ModelMediaEntry &m : media)
        delete[] m.name;
    // A device that reports no trays still succeeds, with a count of 0.
    if (!ok)
        return 0;
    *outCount = static_cast<DWORD>(list.size());
    *out = Detach(list);
    return 1;
}

// A null port or device fails, but an empty one passes. After a failure info may be partly filled
// and must not be used.
INT pcq_MakeOpenInfo(HANDLE printer, ModelSession *model, LPCWSTR port, LPCWSTR device, DeviceOpenInfo *info)
{
    if (!model || !info)
        return 0;
    *info = DeviceOpenInfo{};
    WCHAR *path = ddd_GetDLLName(printer, 6);
    WCHAR *select = nullptr;
    bool ok = ToAnsi(port, info->port) && ToAnsi(device, info->device) && ToAnsi(path, info->libraryPath) &&
              ModelText(model->mainFile, 7, info->connection) && ModelText(model->mainFile, 8, info->model) &&
              ddd_GetHeaderString(model->mainFile, kSelectField, 0, &select) == DDD_OK && ToAnsi(select, info->select);
    GlobalFree(path);
    GlobalFree(select);
    if (!ok)
        trc_Printf(TEXT("The printer query cannot name the device to open."));
    return ok ? 1 : 0;
}

INT pcq_QueryPrinterConfigFor(HWND window, HANDLE printer, ModelSession *model, LPCWSTR port, LPCWSTR device,
                              DWORD userCount, const UserPaperEntry *userPapers, PrinterConfigResult *result)
{
    if (!result)
        return 0;
    *result = PrinterConfigResult{};
    // From here on a null monitor selects the library route, and exactly one of monitor and source
    // is non-null.
    HANDLE monitor = printer && pcq_UseMonitorData(printer) ? printer : nullptr;
    DeviceOpenInfo info;
    if (!pcq_MakeOpenInfo(printer, model, port, device, &info))
        return 0;
    PcqLibrary library = {};
    if (!monitor) {
        if (!pcq_OpenDevice(window, &info, &library, PCQ_MODE_QUERY, nullptr))
            return 0;
        WCHAR *address = new WCHAR[PCQ_STRING_CHARS]();
        // On the library route the address is required: without it the device is closed and the
        // query ends before any rule is read.
        if (pcq_GetAttribute(PCQ_KIND_STRING, nullptr, &library, TEXT("_VIDIZA_NetworkAddress"), 0, address) != 1) {
            delete[] address;
            pcq_LibCloseDevice(&library, library.device);
            return 0;
        }
        result->address = new ValueRecord[1]();
        result->address->item = PCQ_ITEM_NETWORK_ADDRESS;
        result->address->type = ITEM_TYPE_STRING;
        result->address->size = TextBytes(address);
        result->address->value.pointer = address;
    }
    PcqLibrary *source = monitor ? nullptr : &library;
    // The order matters, since the tray step takes the target values and their count as input.
    INT ok = pcq_ReadModelAttributes(model, monitor, source, &result->targetValues, &result->targetCount,
                                     &result->otherValues, &result->otherCount) &&
             pcq_ReadTrays(model, monitor, source, result->targetValues, result->targetCount, userPapers, userCount,
                           &result->trayValues, &result->trayCount);
    // Closing comes before the result is checked, so the device is released on success and failure
    // alike.
    if (!monitor)
        pcq_LibCloseDevice(&library, library.device);
    if (!ok) {
        trc_Printf(TEXT("The printer query found no usable answer."));
        // A failure in the tray step comes after the address and rule values were stored, so these
        // are released too.
        pcq_FreeQueryResult(result);
        return 0;
    }
    return 1;
}

INT pcq_QueryPrinterConfig(HWND page, ModelSession *model, LPCWSTR port, LPCWSTR device, DWORD userCount,
                           const UserPaperEntry *userPapers, PrinterConfigResult *result)
{
    // Without a sheet the printer is null, which leads to the library route.
    SheetState *sheet = pge_GetSheetState(page);
    return pcq_QueryPrinterConfigFor(page, sheet ? sheet->printer : nullptr, model, port, device, userCount,
                                     userPapers, result);
}
