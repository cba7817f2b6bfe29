// The administrator policy file: reading it into an AdminPolicy, laying its
// enforced and default values over the settings, and answering what it says
// about one item for the defaults and the property pages.
#include "dmv_policy.h"

#include "ddd.h"
#include "trc.h"
#include "utl.h"

#include <cstring>

namespace {

const WCHAR kNoData[] = TEXT("NODATA");
const WCHAR kDefaultSection[] = TEXT("default");
const WCHAR kPolicyExtension[] = TEXT("cfg");

// One item's pairs of (policy value, setting value).
struct PolicyValuePair {
    INT policy;
    INT setting;
};

struct PolicyValueMapRow {
    WORD item;
    WORD count;
    const PolicyValuePair *pairs;
};

const PolicyValuePair kOnOff[] = {{1, 1}, {0, 0}};
const PolicyValuePair kOffOn[] = {{0, 0}, {1, 1}};
const PolicyValuePair kColorMode[] = {{0, 0}, {2, 2}, {1, 1}};
const PolicyValuePair kJobType[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
const PolicyValuePair kDuplex[] = {{0, 1}, {1, 2}, {2, 3}};
const PolicyValuePair kBanner[] = {{0, 0}, {1, 1}, {2, 2}};
const PolicyValuePair kStaple[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                                   {6, 6}, {7, 7}, {8, 8}, {9, 10}, {10, 9}};
const PolicyValuePair kPunch[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
const PolicyValuePair kFontSubst[] = {{0, 2}, {1, 1}, {2, 0}};

#define PAIRS(a) (WORD)(sizeof(a) / sizeof(a[0])), a
// The setting value of each policy value, by item; a value without a pair is never applied.
const PolicyValueMapRow kValueMap[] = {
    {ITEM_SPECIAL_1, PAIRS(kOnOff)},      {ITEM_COLOR_CENSUS_OPTION, PAIRS(kOnOff)},
    {ITEM_COLOR_MODE, PAIRS(kColorMode)}, {ITEM_JOB_TYPE, PAIRS(kJobType)},
    {ITEM_DM_DUPLEX, PAIRS(kDuplex)},     {ITEM_BANNER_SHEET, PAIRS(kBanner)},
    {ITEM_STAPLE, PAIRS(kStaple)},        {ITEM_PUNCH, PAIRS(kPunch)},
    {ITEM_FONT_TYPE, PAIRS(kOnOff)},      {ITEM_FONT_SUBSTITUTION, PAIRS(kFontSubst)},
    {ITEM_ACCOUNT_MODE, PAIRS(kOffOn)},   {ITEM_PROMPT_ADMIN, PAIRS(kOffOn)},
    {ITEM_PROMPT_USER, PAIRS(kOffOn)},
};
#undef PAIRS

// The values each group switch forces, applied after the file's own items.
const PolicyItem kPresetLog[] = {{0, 0, 0}};
const PolicyItem kPresetSpecial1[] = {{ITEM_SPECIAL_1, 1, POLICY_ENFORCED | POLICY_SHOW}};
const PolicyItem kPresetMonochrome[] = {{ITEM_COLOR_MODE, 1, POLICY_ENFORCED | POLICY_DIMOUT},
                                        {ITEM_COLOR_CENSUS_OPTION, 0, POLICY_ENFORCED}};
const PolicyItem kPresetSecure[] = {{ITEM_JOB_TYPE, 1, POLICY_ENFORCED | POLICY_DIMOUT}};

struct PolicyGroupPreset {
    WORD group;
    WORD count;
    const PolicyItem *items;
};

const PolicyGroupPreset kPresets[] = {
    {POLICY_GROUP_LOG, 1, kPresetLog},
    {POLICY_GROUP_USE_SPECIAL1, 1, kPresetSpecial1},
    {POLICY_GROUP_MONOCOLOR_PRINT, 2, kPresetMonochrome},
    {POLICY_GROUP_SECURE_PRINT, 1, kPresetSecure},
};

// The record given for a policy file that exists but cannot be read. It is
// shared and never freed.
AdminPolicy g_lockedPolicy = {0, 0, nullptr, nullptr, 1};

// Whether an item is one that a policy file could pin (a feature or a preset item).
bool dmv_IsPolicyItem(WORD item)
{
    for (const PolicyFeatureKey *f = dmv_PolicyFeatureKeys; f->key[0]; ++f)
        if (f->item == item)
            return true;
    for (const PolicyGroupPreset &p : kPresets)
        for (WORD i = 0; i < p.count; ++i)
            if (p.items[i].item && p.items[i].item == item)
                return true;
    return false;
}

// Whether the file can be opened for reading; false with the error traced.
bool dmv_CanReadFile(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// The first hit for an item: the presets of active groups, then the file's items.
bool dmv_LookUp(WORD item, const AdminPolicy *policy, INT *value, WORD *flags)
{
    if (dmv_FindActivePresetItem(item, policy->groups, policy->groupCount, value, flags))
        return true;
    return dmv_FindPolicyItem(item, policy->items, policy->itemCount, value, flags) != 0;
}

// Maps and writes one entry; traces what is left out.
void dmv_ApplyEntry(const PolicyItem &entry, WORD mode, DocumentSettings *document, DeviceSettings *device)
{
    INT setting = 0;
    if (!dmv_MapPolicyValue(mode, entry.item, entry.flags, entry.value, &setting)) {
        if ((entry.flags & POLICY_ENFORCED) && (mode == POLICY_MODE_ENFORCED || mode == POLICY_MODE_ALL))
            trc_Printf(TEXT("Policy: item %u has no setting for the value %d; left unchanged."), entry.item,
                       entry.value);
        return;
    }
    dmv_SetItemFromPolicy(entry.item, setting, document, device);
}

} // namespace

const PolicyFeatureKey dmv_PolicyFeatureKeys[POLICY_FEATURES + 1] = {
    {TEXT("Special1"), ITEM_SPECIAL_1},
    {TEXT("ColorMode"), ITEM_COLOR_MODE},
    {TEXT("JobType"), ITEM_JOB_TYPE},
    {TEXT("duplex"), ITEM_DM_DUPLEX},
    {TEXT("banner"), ITEM_BANNER_SHEET},
    {TEXT("staple"), ITEM_STAPLE},
    {TEXT("punch"), ITEM_PUNCH},
    {TEXT("fonttype"), ITEM_FONT_TYPE},
    {TEXT("font_subst"), ITEM_FONT_SUBSTITUTION},
    {TEXT("AccountMode"), ITEM_ACCOUNT_MODE},
    {TEXT("popup_admin"), ITEM_PROMPT_ADMIN},
    {TEXT("popup_user"), ITEM_PROMPT_USER},
    {TEXT(""), 0},
};

const PolicyGroupKey dmv_PolicyGroupKeys[POLICY_GROUPS + 1] = {
    {TEXT("USE_SPECIAL1"), POLICY_GROUP_USE_SPECIAL1},
    {TEXT("MONOCOLOR_PRINT"), POLICY_GROUP_MONOCOLOR_PRINT},
    {TEXT("SECURE_PRINT"), POLICY_GROUP_SECURE_PRINT},
    {TEXT("LOG"), POLICY_GROUP_LOG},
    {TEXT(""), 0},
};

const PolicyValueWord dmv_PolicyValueWords[16] = {
    {TEXT("on"), 1},           {TEXT("off"), 0},          {TEXT("true"), 1},         {TEXT("false"), 0},
    {TEXT("auto_color"), 0},   {TEXT("gray"), 1},         {TEXT("color"), 2},        {TEXT("hide"), 0},
    {TEXT("dimout"), 1},       {TEXT("show"), 2},         {TEXT("normal_print"), 0}, {TEXT("secure_print"), 1},
    {TEXT("sample_print"), 2}, {TEXT("box_print"), 3},    {TEXT("delay_print"), 4},  {TEXT(""), 0},
};

// The path of the policy file beside the model: the linked-file name with "cfg"
// after its last '.'.
LPWSTR dmv_GetPolicyFilePathOfFile(ModelFile *mainFile)
{
    if (!mainFile)
        return nullptr;
    ModelHeader *header = nullptr;
    if (ddd_ReadHeaderRecord(mainFile, &header) != DDD_OK || !header)
        return nullptr;
    WCHAR directory[MAX_PATH + 1] = {0};
    LPWSTR path = nullptr;
    LPCWSTR name = header->linkedFileName ? header->linkedFileName : TEXT("");
    INT dot = -1;
    for (INT i = 0; name[i]; ++i)
        if (name[i] == '.')
            dot = i;
    if (dot < 0) {
        trc_Printf(TEXT("Policy: the linked file name \"%s\" has no extension; the model has no policy file."), name);
    } else if (itm_CopyDriverDirectory(directory, (INT)sizeof(directory)) && directory[0]) {
        size_t chars = (size_t)lstrlenW(directory) + (size_t)dot + 1 + 3 + 1;
        path = static_cast<LPWSTR>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
        if (path) {
            lstrcpyW(path, directory);
            INT at = lstrlenW(path);
            std::memcpy(path + at, name, (size_t)(dot + 1) * sizeof(WCHAR));
            lstrcpyW(path + at + dot + 1, kPolicyExtension);
        }
    }
    void *record = header;
    ddd_FreeRecord(&record, -1);
    return path;
}

// Reads one key (or the key names), "NODATA" standing for a missing one.
DWORD dmv_ReadPolicyString(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD chars)
{
    if (!out || chars == 0)
        return 0;
    out[0] = 0;
    if (!file || !section)
        return 0;
    DWORD n = GetPrivateProfileStringW(section, key, kNoData, out, chars, file);
    if (lstrcmpW(out, kNoData) == 0) {
        out[0] = 0;
        return 0;
    }
    return n;
}

// The enforced (else default) value text of a feature and the flag it gives.
WORD dmv_ReadFeatureValue(LPCWSTR file, LPCWSTR section, LPCWSTR feature, LPWSTR value, DWORD chars)
{
    WCHAR key[2 * POLICY_NAME_CHARS + 16];
    wsprintfW(key, TEXT("%s.%s"), feature, TEXT("enforced"));
    if (dmv_ReadPolicyString(file, section, key, value, chars))
        return POLICY_ENFORCED;
    wsprintfW(key, TEXT("%s.%s"), feature, TEXT("default"));
    if (dmv_ReadPolicyString(file, section, key, value, chars))
        return POLICY_DEFAULT;
    if (value && chars)
        value[0] = 0;
    return 0;
}

// The display flags of a feature: hide, dimout or show (any case).
WORD dmv_ReadFeatureDisplay(LPCWSTR file, LPCWSTR section, LPCWSTR feature, const PolicyValueWord *words)
{
    WCHAR key[2 * POLICY_NAME_CHARS + 16];
    WCHAR text[POLICY_VALUE_CHARS];
    wsprintfW(key, TEXT("%s.%s"), feature, TEXT("display"));
    if (!dmv_ReadPolicyString(file, section, key, text, POLICY_VALUE_CHARS))
        return 0;
    if (lstrcmpiW(text, TEXT("hide")) == 0)
        return POLICY_HIDE;
    if (lstrcmpiW(text, TEXT("dimout")) == 0)
        return POLICY_DIMOUT;
    if (lstrcmpiW(text, TEXT("show")) == 0)
        return POLICY_SHOW;
    return 0;
}

// A word of the table (any case), or the run of leading decimal digits.
INT dmv_ParsePolicyValue(const PolicyValueWord *words, LPCWSTR text, INT *out)
{
    if (!out)
        return 0;
    *out = 0;
    if (!text || !text[0])
        return 0;
    for (const PolicyValueWord *w = words; w && w->word[0]; ++w) {
        if (lstrcmpiW(w->word, text) == 0) {
            *out = w->value;
            return 1;
        }
    }
    if (text[0] < '0' || text[0] > '9')
        return 0;
    long long value = 0;
    for (LPCWSTR p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;  // held: a long number never wraps into a small one
    }
    *out = (INT)value;
    return 1;
}

// One block holding the record and both arrays, so that the policy is whole or absent.
AdminPolicy *dmv_BuildPolicyRecord(const PolicyItem *items, WORD itemCount, const PolicyGroup *groups,
                                   WORD groupCount)
{
    size_t bytes = sizeof(AdminPolicy) + sizeof(PolicyItem) * itemCount + sizeof(PolicyGroup) * groupCount;
    BYTE *block = static_cast<BYTE *>(GlobalAlloc(GPTR, bytes));
    if (!block)
        return nullptr;
    AdminPolicy *policy = reinterpret_cast<AdminPolicy *>(block);
    policy->items = itemCount ? reinterpret_cast<PolicyItem *>(block + sizeof(AdminPolicy)) : nullptr;
    policy->groups = groupCount ? reinterpret_cast<PolicyGroup *>(block + sizeof(AdminPolicy) +
                                                                   sizeof(PolicyItem) * itemCount)
                                : nullptr;
    if (itemCount)
        std::memcpy(policy->items, items, sizeof(PolicyItem) * itemCount);
    if (groupCount)
        std::memcpy(policy->groups, groups, sizeof(PolicyGroup) * groupCount);
    policy->itemCount = itemCount;
    policy->groupCount = groupCount;
    return policy;
}

// Reads every feature and group key of the model's section (or "default").
AdminPolicy *dmv_ParsePolicyFile(LPCWSTR modelName, LPCWSTR path, const PolicyFeatureKey *features,
                                 const PolicyValueWord *words, const PolicyGroupKey *groups)
{
    if (!modelName || !path || !features || !words || !groups)
        return nullptr;
    size_t nameChars = (size_t)lstrlenW(modelName) + 1;
    LPWSTR section = static_cast<LPWSTR>(GlobalAlloc(GPTR, nameChars * sizeof(WCHAR)));
    if (!section)
        return nullptr;
    for (size_t i = 0; i < nameChars; ++i) {
        WCHAR c = modelName[i];
        section[i] = (c == ' ' || c == '/' || c == '-') ? (WCHAR)'_' : c;
    }
    WCHAR probe[8];
    LPCWSTR chosen = dmv_ReadPolicyString(path, section, nullptr, probe, 8) ? section : kDefaultSection;

    // Entries go in front of those already read, so both lists end in reverse table order.
    PolicyItem items[POLICY_FEATURES];
    WORD itemCount = 0;
    for (const PolicyFeatureKey *f = features; f->key[0] && itemCount < POLICY_FEATURES; ++f) {
        WCHAR text[POLICY_VALUE_CHARS];
        WORD flags = dmv_ReadFeatureValue(path, chosen, f->key, text, POLICY_VALUE_CHARS);
        if (!flags)
            text[0] = 0;
        flags |= dmv_ReadFeatureDisplay(path, chosen, f->key, words);
        if (!flags)
            continue;
        INT value = 0;
        dmv_ParsePolicyValue(words, text, &value);
        std::memmove(items + 1, items, sizeof(PolicyItem) * itemCount);
        items[0] = {f->item, value, flags};
        ++itemCount;
    }
    PolicyGroup switches[POLICY_GROUPS];
    WORD groupCount = 0;
    for (const PolicyGroupKey *g = groups; g->key[0] && groupCount < POLICY_GROUPS; ++g) {
        WCHAR text[POLICY_VALUE_CHARS];
        if (!dmv_ReadPolicyString(path, chosen, g->key, text, POLICY_VALUE_CHARS) || !text[0])
            continue;
        INT value = 0;
        dmv_ParsePolicyValue(words, text, &value);
        std::memmove(switches + 1, switches, sizeof(PolicyGroup) * groupCount);
        switches[0] = {g->group, value};
        ++groupCount;
    }
    GlobalFree(section);
    return dmv_BuildPolicyRecord(items, itemCount, switches, groupCount);
}

// Loads the policy and says whether it was read, absent or locked.
AdminPolicy *dmv_LoadPolicyChecked(LPCWSTR modelName, LPCWSTR policyPath, WORD *outcome)
{
    if (outcome)
        *outcome = POLICY_LOAD_NONE;
    if (!policyPath)
        return nullptr;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(policyPath, &found);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    FindClose(find);
    bool isFile = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    bool readable = isFile && dmv_CanReadFile(policyPath);
    DWORD why = readable ? 0 : (isFile ? GetLastError() : ERROR_DIRECTORY);
    AdminPolicy *policy = nullptr;
    if (readable && modelName) {
        policy = dmv_ParsePolicyFile(modelName, policyPath, dmv_PolicyFeatureKeys, dmv_PolicyValueWords,
                                     dmv_PolicyGroupKeys);
        if (!policy)
            why = ERROR_NOT_ENOUGH_MEMORY;
    } else if (readable) {
        why = ERROR_INVALID_PARAMETER;
    }
    trc_Init();
    if (policy) {
        if (outcome)
            *outcome = POLICY_LOAD_READ;
        return policy;
    }
    // The file is there but its values are not known: lock what it may pin
    // rather than let the users change settings an administrator fixed.
    trc_Printf(TEXT("Policy: %s exists but cannot be read (error %u); the policy features are locked."),
               policyPath, why);
    if (outcome)
        *outcome = POLICY_LOAD_LOCKED;
    return &g_lockedPolicy;
}

AdminPolicy *dmv_LoadPolicy(LPCWSTR modelName, LPCWSTR policyPath)
{
    return dmv_LoadPolicyChecked(modelName, policyPath, nullptr);
}

// Frees the one block of a policy; the locked record is shared and stays.
INT dmv_FreePolicy(AdminPolicy *policy)
{
    if (policy && !policy->locked)
        GlobalFree(policy);
    return 1;
}

INT dmv_ReleasePolicy(AdminPolicy *policy)
{
    return dmv_FreePolicy(policy);
}

INT dmv_FindPolicyItem(WORD item, const PolicyItem *items, WORD count, INT *value, WORD *flags)
{
    for (WORD i = 0; items && i < count; ++i) {
        if (items[i].item == item) {
            if (value)
                *value = items[i].value;
            if (flags)
                *flags = items[i].flags;
            return 1;
        }
    }
    return 0;
}

INT dmv_FindGroupPreset(WORD group, const PolicyItem **items, WORD *count)
{
    if (group == POLICY_GROUP_LOG)
        return 0;
    for (const PolicyGroupPreset &p : kPresets) {
        if (p.group == group) {
            if (items)
                *items = p.items;
            if (count)
                *count = p.count;
            return 1;
        }
    }
    return 0;
}

INT dmv_FindActivePresetItem(WORD item, const PolicyGroup *groups, WORD count, INT *value, WORD *flags)
{
    for (WORD i = 0; groups && i < count; ++i) {
        const PolicyItem *preset = nullptr;
        WORD n = 0;
        if (groups[i].value != 1 || !dmv_FindGroupPreset(groups[i].group, &preset, &n))
            continue;
        if (dmv_FindPolicyItem(item, preset, n, value, flags))
            return 1;
    }
    return 0;
}

INT dmv_MapPolicyValue(WORD mode, WORD item, WORD flags, INT policyValue, INT *settingValue)
{
    bool applies = (mode == POLICY_MODE_ALL && (flags & (POLICY_DEFAULT | POLICY_ENFORCED))) ||
                   (mode == POLICY_MODE_ENFORCED && (flags & POLICY_ENFORCED));
    if (!applies || !settingValue)
        return 0;
    for (const PolicyValueMapRow &row : kValueMap) {
        if (row.item != item)
            continue;
        for (WORD i = 0; i < row.count; ++i) {
            if (row.pairs[i].policy == policyValue) {
                *settingValue = row.pairs[i].setting;
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

// Writes a number with the item's own type and size, as the settings library reports them.
INT dmv_SetItemFromPolicy(WORD item, INT settingValue, DocumentSettings *document, DeviceSettings *device)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    if (itm_GetValue(item, document, device, &type, &size, &slot) != ITM_STATUS_OK)
        return 0;
    if (type == ITEM_TYPE_STRING || type == ITEM_TYPE_LOGFONT)
        return 0;
    slot.raw = 0;
    std::memcpy(slot.bytes, &settingValue, sizeof(settingValue));
    if (itm_SetValue(item, document, device, type, size, &slot) != ITM_STATUS_OK) {
        trc_Printf(TEXT("Policy: the settings refused the value %d for item %u."), settingValue, item);
        return 0;
    }
    return 1;
}

// File items in array order, then the presets of the active groups.
INT dmv_ApplyPolicy(AdminPolicy *policy, DocumentSettings *document, DeviceSettings *device, WORD mode)
{
    if (!policy)
        return 0;
    if (policy->locked)
        trc_Printf(TEXT("Policy: the policy file could not be read; no values are laid over the settings."));
    for (WORD i = 0; policy->items && i < policy->itemCount; ++i)
        dmv_ApplyEntry(policy->items[i], mode, document, device);
    for (WORD g = 0; policy->groups && g < policy->groupCount; ++g) {
        const PolicyItem *preset = nullptr;
        WORD n = 0;
        if (policy->groups[g].value != 1 || !dmv_FindGroupPreset(policy->groups[g].group, &preset, &n))
            continue;
        for (WORD i = 0; i < n; ++i)
            dmv_ApplyEntry(preset[i], mode, document, device);
    }
    return 1;
}

// The policy's value for an item's default, mapped in mode 0.
INT dmv_GetPolicyDefault(WORD item, AdminPolicy *policy, ValueSlot *out, WORD *type)
{
    if (!policy || !out || !type)
        return 0;
    // A number cannot stand for a text, a font or a float.
    if (*type == ITEM_TYPE_STRING || *type == ITEM_TYPE_LOGFONT || *type == ITEM_TYPE_FLOAT)
        return 0;
    INT value = 0;
    WORD flags = 0;
    INT setting = 0;
    if (!dmv_LookUp(item, policy, &value, &flags) ||
        !dmv_MapPolicyValue(POLICY_MODE_ALL, item, flags, value, &setting))
        return 0;
    ValueSlot result = *out;
    if (!itm_PutValue(*type, &result, &setting))
        return 0;
    *out = result;
    return 1;
}

// The flags of an item; a locked policy reports its items enforced and dimmed.
INT dmv_GetPolicyForItem(WORD item, AdminPolicy *policy, WORD *flags)
{
    if (flags)
        *flags = 0;
    if (!policy)
        return 0;
    if (policy->locked) {
        if (!dmv_IsPolicyItem(item))
            return 0;
        if (flags)
            *flags = POLICY_ENFORCED | POLICY_DIMOUT;
        return 1;
    }
    INT value = 0;
    WORD found = 0;
    if (!dmv_LookUp(item, policy, &value, &found))
        return 0;
    if (flags)
        *flags = found;
    return 1;
}
