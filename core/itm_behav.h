// Item behaviours: who answers an item's default, checks and choices (the model
// description or a fixed value or callback of the driver), the default settings
// blocks built from them, the value check, the constraint pass of restored
// defaults, and the DEVMODE merge with paper resolution and field upkeep.
#pragma once

#include <windows.h>

#include "ddd_session.h"
#include "itm.h"

// ItemOp: requests of an ItemCallback.
#define ITEM_OP_GET_DEFAULT 1u
#define ITEM_OP_CHECK 2u
#define ITEM_OP_DESCRIBE 4u
#define ITEM_OP_ENUM_OPTION 8u
#define ITEM_OP_CHECK_CAPS 16u
#define ITEM_OP_ALL 31u

#define ITM_BEHAVIOUR_GROUPS 12u
#define ITM_REJECTED_DEFAULTS 100u

// Flags of a FixedItemValue.
#define ITM_FIXED_DEFAULT 1u
#define ITM_FIXED_CONTROL 4u
#define ITM_FIXED_CHOICES 8u

// A fixed value of an item.
struct FixedItemValue {
    BYTE flags;
    WORD type;
    INT length;  // -1: the size of the type; a STRING's number of characters
    ULONGLONG value;
    const void *choices;
};

// Per-item behaviour: 1 answered or valid, 0 refused or failed.
typedef INT (*ItemCallback)(ModelSession *session, WORD op, WORD item, void *request);

struct ItemHandler {
    const FixedItemValue *fixed;
    ItemCallback callback;
    WORD mask;
};

struct ItemBehaviour {
    WORD item;
    const ItemHandler *handler;  // null: the model description answers
};

// Request of ITEM_OP_GET_DEFAULT.
struct ItemDefaultRequest {
    DeviceSettings *device;
    const WCHAR *deviceName;
    WORD *type;
    ValueSlot *value;
    DWORD *size;
};

// Request of ITEM_OP_CHECK and ITEM_OP_CHECK_CAPS.
struct ItemCheckRequest {
    ValueSlot *value;
    DocumentSettings *document;
    DeviceSettings *device;
};

// One item refused while defaults were restored; flag set when passed over this pass.
struct RejectedDefault {
    WORD item;
    DWORD flag;
};
struct RejectedDefaultList {
    RejectedDefault entries[ITM_REJECTED_DEFAULTS];
};

// ---- behaviours and defaults (itm_behav.cpp) ----

// Entries, count and block kind of group 0-11; 1, or 0 (outputs null, 0, 0).
INT itm_GetItemGroup(DWORD group, const ItemBehaviour **entries, WORD *count, WORD *kind);
// The behaviour entry of an item, or null.
const ItemBehaviour *itm_FindItemBehaviour(WORD item);
// One item's default by its behaviour; status 0 produced, 2 the model has none.
INT itm_GetDefaultForItem(ModelSession *session, DeviceSettings *device, const WCHAR *deviceName,
                          const ItemBehaviour *entry, ValueSlot *value, WORD *type, DWORD *size, WORD *status);
// 1 found, 2 the model has no default, -1 no behaviour entry or a failure.
INT itm_GetItemDefault(ModelSession *session, WORD item, WORD *type, DWORD *size, ValueSlot *value);
// Frees what itm_GetItemDefault produced; 0 without a behaviour entry.
INT itm_FreeItemDefault(WORD item, ValueSlot *value, WORD type);
INT itm_FreeDefaultValue(const ItemBehaviour *entry, ValueSlot *value, WORD type);
// Builds the default document and/or device block, group by group; 1 or 0.
INT itm_BuildDefaultSettings(ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                             const WCHAR *deviceName);
// Writes one item's default; 1 without writing when there is none.
INT itm_ApplyItemDefault(ModelSession *session, DocumentSettings *document, WORD item, DeviceSettings *device);
// 1 when the item's current value is valid for the op, else 0.
INT itm_CheckItemValue(ModelSession *session, WORD item, DocumentSettings *document, DeviceSettings *device,
                       WORD op);
// A new zero-filled list (GlobalFree), or null.
RejectedDefaultList *itm_AllocRejectedDefaults();
// One constraint pass over the current values: 1 all passed, 2 an item refused
// (the engine's list of items to change in *items), -1 failure.
INT itm_BuildDefaultsWithReport(HMODULE module, HANDLE printer, ModelSession *session, DocumentSettings *document,
                                DeviceSettings *device, WORD **items, HWND owner, RejectedDefaultList *rejected,
                                WORD *last);

// ---- DEVMODE merge (itm_merge.cpp) ----

// Supported dmFields for use 1 (documents) or 2 (capabilities); 0 with mask 0 on failure.
INT itm_GetDmFieldsMask(ModelSession *session, DWORD *mask, WORD use);
// 1 when items 2, 4, 5, 258 and 259 of the incoming block pass ITEM_OP_CHECK.
INT itm_CheckDevmodeHeader(ModelSession *session, DocumentSettings *incoming, DeviceSettings *device);
// 1 when a field of the incoming block may be taken.
INT itm_CheckMergedField(ModelSession *session, DocumentSettings *incoming, DeviceSettings *device, WORD item,
                         WORD op);
// Merges an incoming DEVMODE (the first incomingSize bytes of incoming) into the target.
INT itm_MergeDevmode(ModelSession *session, DocumentSettings *target, const void *incoming, DWORD incomingSize,
                     DeviceSettings *device, HANDLE printer, WORD op);
INT itm_MergeDevmodeFields(ModelSession *session, DocumentSettings *target, DocumentSettings *incoming,
                           DeviceSettings *device, HANDLE printer, DWORD supported, DWORD incomingFields, WORD op);
INT itm_MergeResolution(ModelSession *session, DocumentSettings *target, DocumentSettings *incoming,
                        DeviceSettings *device, WORD op);
INT itm_MergePaper(ModelSession *session, DocumentSettings *target, DocumentSettings *document,
                   DeviceSettings *device, HANDLE printer, DWORD fields);
INT itm_ResolvePaper(ModelSession *session, DocumentSettings *document, DeviceSettings *device, HANDLE printer,
                     const PaperInfo *requested, PaperInfo *result, DWORD fields);
INT itm_CopyPaperFromPrinterDefault(ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                                    HANDLE printer);
// Makes dmPaperSize and dmFormName agree, then merges the paper in place.
INT itm_ResolveFormPaper(ModelSession *session, HANDLE printer, DocumentSettings *document, DeviceSettings *device);
// The width, height and name items of a custom paper code's slot; 0 for another value.
INT itm_GetCustomPaperItems(const ValueSlot *paper, WORD type, WORD *widthItem, WORD *heightItem, WORD *nameItem,
                            WCHAR **nameBuffer);
// Reads a custom paper slot's width, height and name into out (the name points into the device block);
// 0 when the value is no custom paper code or the name cannot be read.
INT itm_GetCustomPaper(DocumentSettings *document, DeviceSettings *device, const ValueSlot *paper, WORD type,
                       PaperInfo *out, WCHAR **nameBuffer);
INT itm_SyncDevmodeColor(DocumentSettings *document, DeviceSettings *device);
INT itm_SyncIcmMethod(DocumentSettings *document, DeviceSettings *device);
INT itm_SyncTrueTypeOption(DocumentSettings *document, DeviceSettings *device, WORD direction);
INT itm_SyncScaleField(DocumentSettings *document);
INT itm_SyncPaperDimFields(DocumentSettings *document);
INT itm_CopyLinkedSource(DocumentSettings *document, DeviceSettings *device, DWORD value, WORD a, WORD b);
INT itm_SyncDefaultSourceFromTray(DocumentSettings *document, DeviceSettings *device);
INT itm_UpdateImageAdjustMask(DocumentSettings *document, DeviceSettings *device);
