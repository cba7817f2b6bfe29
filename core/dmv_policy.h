// The administrator policy: a file beside the model description that pre-sets
// or pins a few settings for every user of a printer model (one section per
// model, keys "<feature>.enforced", ".default", ".display", and group switches).
#pragma once

#include <windows.h>

#include "itm.h"

struct ModelFile;
struct ModelSession;

// PolicyFlags of a policy item.
#define POLICY_DEFAULT 0x0001u   // the "default" key was given
#define POLICY_ENFORCED 0x0002u  // the "enforced" key was given (it wins over "default")
#define POLICY_HIDE 0x0004u      // "display" = hide: the control is hidden
#define POLICY_DIMOUT 0x0008u    // "display" = dimout: the control is shown disabled
#define POLICY_SHOW 0x0010u      // "display" = show: the control is shown enabled

// Modes of dmv_ApplyPolicy.
#define POLICY_MODE_ALL 0u        // default and enforced values
#define POLICY_MODE_ENFORCED 1u   // enforced values only

// Group switches.
#define POLICY_GROUP_USE_SPECIAL1 0u
#define POLICY_GROUP_MONOCOLOR_PRINT 1u
#define POLICY_GROUP_SECURE_PRINT 2u
#define POLICY_GROUP_LOG 999u

// Results of dmv_LoadPolicyChecked.
#define POLICY_LOAD_NONE 0u    // no policy file: nothing is pinned
#define POLICY_LOAD_READ 1u    // the file was read
#define POLICY_LOAD_LOCKED 2u  // the file exists but could not be read: every feature is locked

#define POLICY_NAME_CHARS 32    // keys and words, terminator included
#define POLICY_VALUE_CHARS 32   // values read from the file, terminator included
#define POLICY_FEATURES 12
#define POLICY_GROUPS 4

// A feature key of the file and its setting item (an empty key ends the table).
typedef struct PolicyFeatureKey {
    WCHAR key[POLICY_NAME_CHARS];
    WORD item;
} PolicyFeatureKey;

// A group switch key and its group id (an empty key ends the table).
typedef struct PolicyGroupKey {
    WCHAR key[POLICY_NAME_CHARS];
    WORD group;
} PolicyGroupKey;

// A value word and its number (an empty word ends the table).
typedef struct PolicyValueWord {
    WCHAR word[POLICY_NAME_CHARS];
    INT value;
} PolicyValueWord;

extern const PolicyFeatureKey dmv_PolicyFeatureKeys[POLICY_FEATURES + 1];
extern const PolicyGroupKey dmv_PolicyGroupKeys[POLICY_GROUPS + 1];
extern const PolicyValueWord dmv_PolicyValueWords[16];

// One feature of the file: its item, the value text parsed, and its flags.
typedef struct PolicyItem {
    WORD item;
    INT value;
    WORD flags;
} PolicyItem;

// One group switch of the file; active when its value is exactly 1.
typedef struct PolicyGroup {
    WORD group;
    INT value;
} PolicyGroup;

// The policy of one model (owned by its ModelSession). Items and groups are in
// the reverse of their table order. A locked policy stands for a file that
// exists but could not be read: it holds no values and reports every feature
// as enforced and dimmed, so that nothing the file may pin can be changed.
typedef struct AdminPolicy {
    WORD itemCount;
    WORD groupCount;
    PolicyItem *items;
    PolicyGroup *groups;
    DWORD locked;
} AdminPolicy;

// Loading.

// The policy of a model, or null when there is no policy file. A file that
// exists but cannot be read or parsed gives a locked policy (traced).
AdminPolicy *dmv_LoadPolicy(LPCWSTR modelName, LPCWSTR policyPath);
// dmv_LoadPolicy, telling which of the three outcomes it was.
AdminPolicy *dmv_LoadPolicyChecked(LPCWSTR modelName, LPCWSTR policyPath, WORD *outcome);
// The policy file's path for a model's main file: the driver directory and the
// linked-file name of the header with the text after its last '.' replaced by
// "cfg". A new string (utl_FreeMemory), or null when the header cannot be read,
// the driver directory is not known or the name has no '.'.
LPWSTR dmv_GetPolicyFilePathOfFile(ModelFile *mainFile);
// The same for an open model description.
LPWSTR dmv_GetPolicyFilePath(ModelSession *session);
// Parses a policy file; null for a missing argument or when memory runs short.
AdminPolicy *dmv_ParsePolicyFile(LPCWSTR modelName, LPCWSTR path, const PolicyFeatureKey *features,
                                 const PolicyValueWord *words, const PolicyGroupKey *groups);
// Frees a policy (null and a locked policy's shared record are allowed); 1.
INT dmv_FreePolicy(AdminPolicy *policy);
INT dmv_ReleasePolicy(AdminPolicy *policy);

// Reading the file.

// One key (null: the section's key names) into out; the characters read, 0 when missing.
DWORD dmv_ReadPolicyString(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD chars);
// The "enforced" (else "default") value text of a feature into value; its flags.
WORD dmv_ReadFeatureValue(LPCWSTR file, LPCWSTR section, LPCWSTR feature, LPWSTR value, DWORD chars);
// The display flags of a feature's "display" key.
WORD dmv_ReadFeatureDisplay(LPCWSTR file, LPCWSTR section, LPCWSTR feature, const PolicyValueWord *words);
// A value text as a word of the table or leading decimal digits; 1 when it was
// a word or digits, 0 otherwise (*out is 0 then).
INT dmv_ParsePolicyValue(const PolicyValueWord *words, LPCWSTR text, INT *out);
// A new policy record holding the given entries (one block); null when short of memory.
AdminPolicy *dmv_BuildPolicyRecord(const PolicyItem *items, WORD itemCount, const PolicyGroup *groups,
                                   WORD groupCount);

// Lookups.

// 1 with the value and flags of an item in an array, else 0.
INT dmv_FindPolicyItem(WORD item, const PolicyItem *items, WORD count, INT *value, WORD *flags);
// 1 with a group's preset items, 0 for a group without one (999 has none).
INT dmv_FindGroupPreset(WORD group, const PolicyItem **items, WORD *count);
// 1 with the value and flags of an item forced by an active group switch.
INT dmv_FindActivePresetItem(WORD item, const PolicyGroup *groups, WORD count, INT *value, WORD *flags);
// 1 with the setting value of an applicable entry (mode 0: default or enforced,
// mode 1: enforced) whose value has a pair in the value map; else 0.
INT dmv_MapPolicyValue(WORD mode, WORD item, WORD flags, INT policyValue, INT *settingValue);
// Writes a number into an item of the settings (not a text or font); 1 when written.
INT dmv_SetItemFromPolicy(WORD item, INT settingValue, DocumentSettings *document, DeviceSettings *device);

// Use.

// Lays the policy over the settings (mode 1 enforced only, 0 default and
// enforced); the presets of active groups last. 1, or 0 for a null policy.
INT dmv_ApplyPolicy(AdminPolicy *policy, DocumentSettings *document, DeviceSettings *device, WORD mode);
// Non-zero with the policy's value for an item stored in *out as *type; 0 and
// *out untouched when the policy gives none (or the type holds no number).
INT dmv_GetPolicyDefault(WORD item, AdminPolicy *policy, ValueSlot *out, WORD *type);
// 1 with the item's flags, 0 (flags 0) when the policy says nothing about it.
INT dmv_GetPolicyForItem(WORD item, AdminPolicy *policy, WORD *flags);
