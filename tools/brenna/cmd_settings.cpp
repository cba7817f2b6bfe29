// brenna settings defaults --printer NAME: every document and device setting of
// the printer's default settings, by item id with its name and value.
// brenna settings check --printer NAME ID=VALUE...: makes every change on the
// printer's defaults, then runs each through the constraint engine on the
// settings as a whole (so the verdicts do not depend on their order) and prints
// each verdict with the rules that fired (and their texts), the items involved
// and the message the property sheet would show; the actions of the accepted
// changes' rules follow. Exit status 0 when every change was accepted, 2 when
// one was refused. print and jobheader refuse what it refuses (RefusedCombination).
#include "commands.h"
#include "tool_settings.h"
#include "item_number.h"

#include "cst.h"
#include "cst_message.h"
#include "ddd_session.h"
#include "dmv.h"
#include "itm.h"
#include "itm_behav.h"
#include "utl.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kUsage[] =
    "usage: brenna settings defaults --printer NAME | brenna settings check --printer NAME ID=VALUE...";


// What a result code means to the person choosing the setting.
struct CodeText {
    SHORT code;
    const char *text;
};
const CodeText kCodes[] = {
    {0, "accepted"},
    {1, "refused (shown as unavailable)"},
    {2, "refused: conflicts with other settings"},
    {3, "asks to confirm the conflict; OK accepts"},
    {4, "accepted; the rules' changes are made"},
    {5, "asks to confirm the binding or staple position; OK accepts"},
    {6, "refused"},
    {7, "refused: the rule's conditions are not met"},
    {8, "asks OK or Cancel"},
    {9, "accepted; the rules' changes are made and listed"},
    {10, "refused: value out of range"},
    {11, "refused: value out of range"},
    {12, "refused: value out of range"},
    {13, "refused: the scaled page is larger than the poster tiles"},
    {14, "refused: too many poster tiles"},
    {15, "refused"},
};

const char *CodeMeaning(SHORT code)
{
    for (const CodeText &c : kCodes) {
        if (c.code == code)
            return c.text;
    }
    return "unknown code";
}

bool Accepts(SHORT code)
{
    return code == 0 || code == 4 || code == 9;
}

std::string U8(const WCHAR *text)
{
    return text ? plt_ToUtf8(std::u16string(text)) : std::string();
}

// The texts of the rules of a list that fired, one line each.
void PrintRuleTexts(ModelSession *session, WORD list, const WORD *ids, WORD count)
{
    for (WORD i = 0; i < count; i++) {
        void *loaded = nullptr;
        std::string text = "(unreadable)";
        if (ddd_FetchRecord(DDD_FULL, session->mainFile, session->linkedFile, list, ids[i], 0, &loaded) ==
                DDD_OK &&
            loaded) {
            const ConstraintRuleRecord *rule = static_cast<const ConstraintRuleRecord *>(loaded);
            text = rule->text && rule->text[0] ? "\"" + U8(rule->text) + "\"" : "(no text)";
            ddd_ReleaseRecord(loaded);
        }
        std::printf("  rule %u of list %u: %s\n", ids[i], list, text.c_str());
    }
}

std::string IdList(const WORD *ids, WORD count)
{
    if (!count)
        return "-";
    std::string out;
    for (WORD i = 0; i < count; i++)
        out += (i ? " " : "") + std::to_string(ids[i]);
    return out;
}

// The message the property sheet shows for a result code, built from the
// resource module's texts as the sheet builds it; "" when the code shows none
// or the text cannot be built.
std::string MessageText(ConstraintContext *context, const FeatureChange *change, const ConstraintResult *result)
{
    HMODULE module = utl_GetResourceModule();
    const INT units[2] = {0, 0};
    WCHAR *text = nullptr;
    switch (result->code) {
    case 2: cst_BuildRuleConflictMessage(&text, module, context, change, result, 0, nullptr, nullptr, units); break;
    case 3:
    case 8: cst_BuildRuleConflictMessage(&text, module, context, change, result, 1, nullptr, nullptr, units); break;
    case 5: cst_BuildPositionMessage(&text, module, context, change, result, units); break;
    case 7: cst_BuildConditionMessage(&text, module, context, change, result, units); break;
    case 10:
    case 11:
    case 12:
    case 13: cst_BuildValueChangeMessage(&text, module, context, change, result->code, units); break;
    default: break;
    }
    std::string out = U8(text);
    if (text)
        GlobalFree(text);
    return out;
}

// Prints a message one line each, indented under the verdict.
void PrintMessage(const std::string &message)
{
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        std::string line = message.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::printf("    | %s\n", line.c_str());
        start = end + 1;
    }
}

// "ID=VALUE (Feature): code N, meaning": the verdict on one change.
std::string VerdictLine(ModelSession *session, const std::string &arg, WORD item, SHORT code)
{
    return arg + " (" + SettingName(session, item) + "): code " + std::to_string(code) + ", " + CodeMeaning(code);
}

// The settings a change is checked on: the given ones with every other change
// made, so that each change meets the others' final values whatever their order.
bool WithTheOthers(const DocumentSettings &document, const DeviceSettings &device, std::deque<ItemChange> &changes,
                   size_t except, DocumentSettings &outDocument, DeviceSettings &outDevice)
{
    outDocument = document;
    outDevice = device;
    for (size_t i = 0; i < changes.size(); i++) {
        ItemChange &c = changes[i];
        if (i != except && !itm_SetItemValue(c.item, &outDocument, &outDevice, -1, c.type, &c.value))
            return false;
    }
    return true;
}

// The proposed value of a change as the engine takes it.
const void *Proposed(const ItemChange &change)
{
    return change.type == ITEM_TYPE_STRING ? static_cast<const void *>(&change.value.pointer)
                                           : static_cast<const void *>(change.value.bytes);
}

// Prints the items of some groups with their names and values.
void ShowGroups(PrinterDefaults &run, DWORD first, DWORD last)
{
    for (DWORD group = first; group <= last; group++) {
        const ItemBehaviour *entries = nullptr;
        WORD count = 0, kind = 0;
        if (!itm_GetItemGroup(group, &entries, &count, &kind))
            continue;
        for (WORD i = 0; i < count; i++) {
            WORD item = entries[i].item;
            std::printf("%5u  %-28s %s\n", item, SettingName(run.session, item).c_str(),
                        SettingValueText(run.session, item, run.document.get(), run.device.get()).c_str());
        }
    }
}

int Defaults(PrinterDefaults &run)
{
    std::printf("document settings:\n");
    ShowGroups(run, 4, 11);
    std::printf("device settings:\n");
    ShowGroups(run, 0, 3);
    if (!run.complete)
        return Fail("settings defaults: some default settings could not be built (the model description is "
                    "damaged); those left out read as zero");
    return 0;
}

int Check(PrinterDefaults &run, int argc, char **argv)
{
    if (!run.complete)
        return Fail("settings check: the default settings could not be built (the model description is damaged)");
    // Each change is checked on the settings with every other change made, so
    // that the verdict is the same in whatever order the changes come.
    std::deque<ItemChange> changes;
    for (int i = 0; i < argc; i++) {
        std::string error;
        changes.emplace_back();
        if (!ParseItemChange(argv[i], run.session, changes.back(), error))
            return Fail("settings check: " + error);
    }
    ConstraintResult *result = cst_NewResult();
    auto document = std::make_unique<DocumentSettings>();
    auto device = std::make_unique<DeviceSettings>();
    if (!result)
        return Fail("out of memory");
    ConstraintContext context = {run.session, document.get(), device.get()};
    std::vector<std::vector<WORD>> accepted7(changes.size()), accepted8(changes.size());
    int status = 0;
    for (int i = 0; i < argc; i++) {
        ItemChange &change = changes[static_cast<size_t>(i)];
        WORD item = change.item, type = change.type;
        const void *proposed = Proposed(change);
        if (!WithTheOthers(*run.document, *run.device, changes, static_cast<size_t>(i), *document, *device)) {
            cst_FreeResult(result);
            return Fail("settings check: the changes beside " + std::string(argv[i]) + " cannot be written");
        }
        WORD *changed = nullptr;
        cst_ResetResult(result);
        WORD answer = cst_CheckChange(0, run.printer, run.session, document.get(), device.get(), nullptr, item, type,
                                      proposed, result, &changed, 0);
        if (answer != CST_OK) {
            cst_FreeResult(result);
            return Fail("settings check: the check of " + std::string(argv[i]) + " failed (status " +
                        std::to_string(answer) + ")");
        }
        std::printf("%s\n", VerdictLine(run.session, argv[i], item, result->code).c_str());
        std::printf("  rules of list 7: %s\n", IdList(result->rules7, result->ruleCount7).c_str());
        std::printf("  rules of list 8: %s\n", IdList(result->rules8, result->ruleCount8).c_str());
        std::printf("  items involved: %s\n", IdList(result->items, result->itemCount).c_str());
        for (WORD *p = changed; p && *p; p++) {
            if (*p != item)
                std::printf("    %5u  %-28s %s\n", *p, SettingName(run.session, *p).c_str(),
                            SettingValueText(run.session, *p, document.get(), device.get()).c_str());
        }
        if (changed)
            GlobalFree(changed);
        PrintRuleTexts(run.session, DDD_T_RULE7, result->rules7, result->ruleCount7);
        PrintRuleTexts(run.session, DDD_T_RULE8, result->rules8, result->ruleCount8);
        FeatureChange feature = {item, type, proposed};
        std::string message = MessageText(&context, &feature, result);
        if (!message.empty()) {
            std::printf("  message:\n");
            PrintMessage(message);
        }
        if (!Accepts(result->code)) {
            status = 2;
            continue;
        }
        accepted7[static_cast<size_t>(i)].assign(result->rules7, result->rules7 + result->ruleCount7);
        accepted8[static_cast<size_t>(i)].assign(result->rules8, result->rules8 + result->ruleCount8);
    }
    cst_FreeResult(result);
    // Every change made, then the rules' changes of the accepted ones.
    if (!WithTheOthers(*run.document, *run.device, changes, changes.size(), *document, *device))
        return Fail("settings check: the changes cannot be written");
    for (size_t i = 0; i < changes.size(); i++) {
        if (accepted7[i].empty() && accepted8[i].empty())
            continue;
        WORD room[CST_CHANGED_INLINE];
        WORD *applied = room;
        WORD count = 0;
        cst_ApplyRuleList(1, &context, &applied, &count, static_cast<WORD>(accepted7[i].size()), accepted7[i].data());
        cst_ApplyRuleList(0, &context, &applied, &count, static_cast<WORD>(accepted8[i].size()), accepted8[i].data());
        for (WORD n = 0; n < count; n++)
            std::printf("  changed by the rules of %s: %u = %s\n", argv[i], applied[n],
                        SettingValueText(run.session, applied[n], document.get(), device.get()).c_str());
        if (applied != room)
            GlobalFree(applied);
    }
    return status;
}

} // namespace

// The value of an item as text, with the name of its choice when its feature
// has choices ("1 (Letter)"), or "?" when it cannot be read.
std::string SettingValueText(ModelSession *session, WORD item, DocumentSettings *document, DeviceSettings *device)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value;
    value.raw = 0;
    if (itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK)
        return "?";
    if (type == ITEM_TYPE_STRING)
        return "\"" + U8(static_cast<const WCHAR *>(value.pointer)) + "\"";
    if (type == ITEM_TYPE_LOGFONT)
        return "(font)";
    std::string text;
    long long number = 0;
    if (type == ITEM_TYPE_FLAG || type == ITEM_TYPE_DWORD) {
        char hex[16];
        number = static_cast<long long>(value.raw & 0xFFFFFFFFu);
        std::snprintf(hex, sizeof(hex), "0x%X", static_cast<unsigned>(number));
        text = hex;
    } else {
        number = itm_ReadIntValue(type, value.bytes);
        text = std::to_string(number);
    }
    std::string choice = ChoiceName(session, item, number);
    return choice.empty() ? text : text + " (" + choice + ")";
}

// The model's name of an item's feature, else the item catalogue's name, or "-".
std::string SettingName(ModelSession *session, WORD item)
{
    WORD kind = 0, error = 0;
    DWORD count = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *feature = nullptr;
    std::string out = "-";
    if (ddd_GetFeatureInfo(session, item, &kind, &count, &name, &feature, &error) && feature) {
        if (name && name[0])
            out = U8(name);
        ddd_ReleaseRecord(feature);
    }
    if (out == "-" && CatalogueItemName(item)[0])
        out = CatalogueItemName(item);
    return out;
}


bool RefusedCombination(const std::string &printer, const std::vector<std::string> &args, std::string &refusal)
{
    refusal.clear();
    if (args.empty())
        return false;
    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(printer, run, error) || !run.complete)
        return false;  // the print itself says what is wrong with the printer
    // The printer's own document settings, as the device context starts from them.
    LoadPrinterDocument(run);
    std::deque<ItemChange> changes;
    for (const std::string &arg : args) {
        changes.emplace_back();
        if (!ParseItemChange(arg.c_str(), run.session, changes.back(), error))
            return false;
    }
    ConstraintResult *result = cst_NewResult();
    auto document = std::make_unique<DocumentSettings>();
    auto device = std::make_unique<DeviceSettings>();
    if (!result)
        return false;
    bool refused = false;
    for (size_t i = 0; i < changes.size() && !refused; i++) {
        if (!WithTheOthers(*run.document, *run.device, changes, i, *document, *device))
            continue;
        cst_ResetResult(result);
        if (cst_CheckChange(0, run.printer, run.session, document.get(), device.get(), nullptr, changes[i].item,
                            changes[i].type, Proposed(changes[i]), result, nullptr, 0) != CST_OK)
            continue;
        if (!Accepts(result->code)) {
            refused = true;
            refusal = VerdictLine(run.session, args[i], changes[i].item, result->code);
        }
    }
    cst_FreeResult(result);
    return refused;
}

// Runs "settings defaults|check"; answers the exit status.
int RunSettings(int argc, char **argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "check") && std::strcmp(argv[0], "defaults"))
        return Fail(std::string("settings: unknown subcommand '") + argv[0] + "'\n" + kUsage);
    if (argc < 3 || std::strcmp(argv[1], "--printer"))
        return Fail(kUsage);
    bool check = !std::strcmp(argv[0], "check");
    if ((!check && std::strcmp(argv[0], "defaults")) || (check ? argc < 4 : argc != 3))
        return Fail(kUsage);
    PrinterDefaults run;
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    if (!OpenPrinterDefaults(argv[2], run, error))
        return Fail("settings " + std::string(argv[0]) + ": " + error);
    return check ? Check(run, argc - 3, argv + 3) : Defaults(run);
}

} // namespace brenna
