// Device settings: loaded from the printer's data with the user's own fields
// from the per-user record, or migrated from an older layout, or built from
// the model defaults; saved without the user's fields. Every change is made on
// a copy, so a failure leaves the caller's block as it was.
#include "dmv.h"

#include "dmv_policy.h"
#include "itm_behav.h"
#include "utl_text.h"

#include <cstring>

// Both directions of the settings' life run through one table that pairs byte ranges of the
// per-user record with device items. Loading reads the printer's stored block, lays the per-user
// record over it, then copies it, migrates it or falls back to the model defaults, depending on
// its format word, and enforces policy last. Saving works the other way: the record is built from
// a copy of the settings, its fields are reset, and it is written back into that copy before
// storing. Migration takes layouts below 0x5000 through an intermediate 0x5000 block, so the later
// upgrade step only has to know layouts from 0x5000 on.
#define DMV_DUMMY_NAME TEXT("DummyName")

// Where a field of the per-user record lives and which item fills it.
struct UserFieldRow {
    // Byte offset from the start of UserSettingInfo; it also decides whether the field counts as
    // user or account data.
    WORD offset;
    WORD item;
    WORD type;
    // Field width in bytes, terminator included for strings: 50 bytes hold 24 characters and the
    // closing zero.
    WORD bytes;
};

// Reading and writing the record both walk this table, so one row change affects both. The offsets
// must match the layout of UserSettingInfo, and no string may be wider than 260 bytes, the size of
// the text buffer in dmv_ApplyUserSettings; the widest here is 258. Rows up to offset 394 are user
// fields, those from 432 on are account fields.
static const UserFieldRow dmv_UserFields[] = {
    {74, 5129, ITEM_TYPE_STRING, 50},  {124, 5130, ITEM_TYPE_STRING, 10}, {134, 5146, ITEM_TYPE_WORD, 2},
    {136, 5147, ITEM_TYPE_STRING, 258}, {394, 5159, ITEM_TYPE_STRING, 34}, {432, 5150, ITEM_TYPE_STRING, 66},
    {498, 5148, ITEM_TYPE_STRING, 26}, {524, 5161, ITEM_TYPE_STRING, 34}, {558, 5167, ITEM_TYPE_STRING, 66},
    {624, 5165, ITEM_TYPE_BYTE, 1},    {628, 5169, ITEM_TYPE_FLAG, 4},    {632, 5171, ITEM_TYPE_FLAG, 4},
    {636, 5173, ITEM_TYPE_FLAG, 4},    {640, 5178, ITEM_TYPE_WORD, 2},    {642, 5174, ITEM_TYPE_STRING, 66},
    {708, 5175, ITEM_TYPE_STRING, 34}, {742, 5176, ITEM_TYPE_STRING, 66}, {808, 5180, ITEM_TYPE_STRING, 50},
    {858, 5182, ITEM_TYPE_STRING, 34}, {892, 5183, ITEM_TYPE_BYTE, 1},    {894, 5184, ITEM_TYPE_STRING, 50},
    {944, 5185, ITEM_TYPE_STRING, 34},
};

// Fields from this offset on belong to the account block.
#define DMV_ACCOUNT_FIELDS 428u

// A number item of the device block; 1 read, 0 not.
static INT dmv_DeviceNumber(const DeviceSettings *device, WORD item, DWORD *value)
{
    // 0xFFFFFFFF is the answer for an unreadable item, so no item holding that number can be read
    // through here. On failure *value keeps what the caller put there, which is why callers set it
    // first.
    ULONGLONG v = dmv_GetValueOrMinusOne(NULL, (DeviceSettings *)device, item);
    if (v == 0xFFFFFFFFull)
        return 0;
    *value = (DWORD)v;
    return 1;
}

// Writes a number into a device item at the item's own type; 1 or 0.
static INT dmv_SetDeviceNumber(DeviceSettings *device, WORD item, DWORD value)
{
    // The item map supplies the type, so callers can pass a plain DWORD for an item of any number
    // width. An item without a map entry has no type to write with and fails.
    const ItemMapEntry *entry = itm_FindEntry(item, NULL);
    if (!entry)
        return 0;
    ValueSlot slot;
    slot.raw = value;
    return itm_SetItemValue(item, NULL, device, -1, entry->type, &slot);
}

// Writes a text of at most chars characters into a device item; 1 or 0.
static INT dmv_SetDeviceText(DeviceSettings *device, WORD item, const BYTE *stored, DWORD chars)
{
    // Room for 63 characters and a terminator; longer requests are cut.
    WCHAR text[64];
    if (chars > 63)
        chars = 63;
    // Characters are put together from byte pairs, low byte first, because the source is a raw
    // position in an old block: 0x41 0x00 gives 'A'. The source needs no terminator, since one is
    // added after the last character.
    for (DWORD i = 0; i < chars; ++i)
        text[i] = (WCHAR)(stored[2 * i] | (stored[2 * i + 1] << 8));
    text[chars] = 0;
    ValueSlot slot;
    slot.pointer = text;
    return itm_SetItemValue(item, NULL, device, -1, ITEM_TYPE_STRING, &slot);
}

// The model defaults of the device block; 1 or 0.
static INT dmv_DeviceDefaults(ModelSession *session, DeviceSettings *out)
{
    // The document argument is null, so only the device block is built; the name argument, which
    // carries the printer's name when a document is built, gets a fixed placeholder.
    ZeroMemory(out, sizeof(*out));
    return itm_BuildDefaultSettings(session, NULL, out, DMV_DUMMY_NAME) ? 1 : 0;
}

// Versions of a device block; the model class of old layouts comes from the model.
INT dmv_ReadDeviceVersions(const DeviceSettings *device, WORD defaultClass, DeviceVersions *out)
{
    DWORD format = 0, layout = 0, size = 0, modelClass = 0;
    if (!device || !out || !dmv_DeviceNumber(device, ITEM_DEVICE_CONFIG_STAMP, &format) ||
        !dmv_DeviceNumber(device, ITEM_DEVICE_LAYOUT_WORD, &layout) ||
        !dmv_DeviceNumber(device, ITEM_DEVICE_SIZE, &size))
        return 0;
    // For these layouts the block's own class item is not consulted. Layout 0x4002 takes
    // defaultClass, while 0x4003 reads the item; 0x4005 reads it too, unless the model's class is
    // 115. With a class taken from the model, the class comparison in dmv_MigrateDeviceSettings
    // passes by itself.
    if (layout < 0x4003 || (layout == 0x4005 && defaultClass == 115))
        modelClass = defaultClass;
    else if (!dmv_DeviceNumber(device, ITEM_MODEL_CLASS, &modelClass))
        return 0;
    // Nothing is stored in out until every read has succeeded, so a failed call leaves it
    // unchanged.
    out->format = (WORD)format;
    out->layout = (WORD)layout;
    out->size = (WORD)size;
    out->modelClass = (WORD)modelClass;
    return 1;
}

// Copies the stored block's first bytes over the defaults in out and restamps
// the versions; 1 when all the stored bytes fitted.
static INT dmv_CopyDevicePrefix(const DeviceSettings *stored, DWORD storedSize, DeviceSettings *out)
{
    // storedSize is the size the block claims for itself, so it is capped before it is used as a
    // copy length. Bytes of out beyond it keep the defaults already there.
    DWORD n = storedSize < sizeof(DeviceSettings) ? storedSize : (DWORD)sizeof(DeviceSettings);
    std::memcpy(out, stored, n);
    // The copy has just brought over the old version words, so the current ones have to be written
    // after it, not before.
    dmv_SetDeviceNumber(out, ITEM_DEVICE_CONFIG_STAMP, DMV_FORMAT_WORD);
    dmv_SetDeviceNumber(out, ITEM_DEVICE_LAYOUT_WORD, DMV_LAYOUT_WORD);
    dmv_SetDeviceNumber(out, ITEM_DEVICE_SIZE, DEVICE_SETTINGS_SIZE);
    return n == storedSize ? 1 : 0;
}

// Upgrade of a block of a layout 0x5000 or above; 0 upgraded, 2 defaults.
static INT dmv_UpgradeDeviceSettings(const DeviceSettings *stored, DWORD storedSize, WORD storedLayout,
                                     DeviceSettings *work, const DeviceSettings *defaults, ModelSession *session)
{
    // Starting from the defaults gives items that lie past the end of a shorter stored block their
    // model values instead of zeros.
    std::memcpy(work, defaults, sizeof(DeviceSettings));
    // A block claiming more than the current size was cut, so it is given up; answer 2 makes the
    // caller use the defaults and ignore work.
    if (!dmv_CopyDevicePrefix(stored, storedSize, work))
        return 2;
    DWORD v5158 = 0;
    // Only layout 0x5002 has a zero here replaced by the model default; in other layouts a zero is
    // kept. The layout must come from the parameter, because the word inside work has already been
    // restamped.
    if (storedLayout == 0x5002 && dmv_DeviceNumber(work, ITEM_BOOKLET_SECTION_SHEETS, &v5158) && v5158 == 0) {
        DWORD def = 0;
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        if (itm_GetItemDefault(session, ITEM_BOOKLET_SECTION_SHEETS, &type, &size, &slot) != 1)
            return 2;
        // The number is taken out of the slot before the default is freed.
        def = (WORD)slot.raw;
        itm_FreeItemDefault(ITEM_BOOKLET_SECTION_SHEETS, &slot, type);
        if (!dmv_SetDeviceNumber(work, ITEM_BOOKLET_SECTION_SHEETS, def))
            return 2;
    }
    return 0;
}

// Writes the stored user papers (widths, heights, 15-character names) into the custom paper items.
static INT dmv_PutUserPapers(DeviceSettings *work, const BYTE *s, DWORD count, DWORD widthAt, DWORD heightAt,
                             DWORD nameAt, DWORD stride, DWORD nameStride)
{
    // Two strides let one loop read both old arrangements. With 34-byte records, paper 1 has its
    // width at 34, height at 36 and name at 38. With separate arrays at 896, 906 and 916, it has
    // them at 898, 908 and 946.
    for (DWORD i = 0; i < count; ++i) {
        DWORD w = s[widthAt + stride * i] | (s[widthAt + stride * i + 1] << 8);
        DWORD h = s[heightAt + stride * i] | (s[heightAt + stride * i + 1] << 8);
        // The item ids of the papers are consecutive, so paper i is the base id plus i. A failure
        // leaves the papers before it written, so the caller must drop work.
        if (!dmv_SetDeviceNumber(work, (WORD)(ITEM_USER_PAPER_WIDTH + i), w) ||
            !dmv_SetDeviceNumber(work, (WORD)(ITEM_USER_PAPER_HEIGHT + i), h) ||
            !dmv_SetDeviceText(work, (WORD)(ITEM_USER_PAPER_NAME + i), s + nameAt + nameStride * i, 15))
            return 0;
    }
    return 1;
}

// Converts a block of a layout below 0x5000 over the defaults; 1 or 0.
static INT dmv_ConvertOldDeviceSettings(const DeviceSettings *stored, DWORD storedSize, WORD layout,
                                        WORD modelClass, DeviceSettings *work, const DeviceSettings *defaults,
                                        ModelSession *session)
{
    const BYTE *s = stored->bytes;
    DWORD n = storedSize < sizeof(DeviceSettings) ? storedSize : (DWORD)sizeof(DeviceSettings);
    std::memcpy(work, defaults, sizeof(DeviceSettings));
    // From 0x4006 on, only the first 1608 bytes are taken over as they stand. The ten 34-byte
    // paper records behind them are rewritten item by item, which needs 1948 stored bytes;
    // everything else stays at the defaults.
    if (layout >= 0x4006) {
        if (n < 1608 + 10 * 34)
            return 0;
        std::memcpy(work, stored, 1608);
        if (!dmv_PutUserPapers(work, s + 1608, 10, 0, 2, 4, 34, 34))
            return 0;
    } else {
        // The older blocks are copied whole, and their papers are moved further down, read from
        // the stored block and not from work, which is being changed.
        std::memcpy(work, stored, n);
    }
    if (!dmv_SetDeviceNumber(work, ITEM_DEVICE_SIZE, DEVICE_SETTINGS_SIZE))
        return 0;
    // A block of layout 0x0100 gets the duplex unit marked as installed when the model data does
    // not list it as extra equipment.
    if (layout == 0x0100 &&
        ddd_IsExtraEquipment(session->mainFile, session->linkedFile, ITEM_DUPLEX_UNIT_INSTALLED) == 0 &&
        !dmv_SetDeviceNumber(work, ITEM_DUPLEX_UNIT_INSTALLED, 1))
        return 0;
    // For these layouts the class was taken from the model, not from the block, so it is written
    // into the item here for later reads to find.
    if ((layout == 0x4001 || layout == 0x4002 || (layout == 0x4005 && modelClass == 115)) &&
        !dmv_SetDeviceNumber(work, ITEM_MODEL_CLASS, modelClass))
        return 0;
    // The mask accepts classes 0x10 to 0x1F. Upgrade kinds 0 and 1 each get their own stream
    // version; with another kind the copied version stays.
    if (layout <= 0x3000 && (modelClass & 0xFFF0) == 0x10) {
        DWORD v5125 = 0;
        if (!dmv_DeviceNumber(work, ITEM_STREAM_UPGRADE_KIND, &v5125))
            return 0;
        if ((v5125 == 0 && !dmv_SetDeviceNumber(work, ITEM_STREAM_VERSION, 0x1010501u)) ||
            (v5125 == 1 && !dmv_SetDeviceNumber(work, ITEM_STREAM_VERSION, 0x1010702u)))
            return 0;
    }
    // Here the model default replaces whatever the byte copy put into this item.
    if (layout <= 0x4004) {
        DWORD v = 0;
        if (!dmv_DeviceNumber(defaults, ITEM_UPGRADED_FLAG, &v) || !dmv_SetDeviceNumber(work, ITEM_UPGRADED_FLAG, v))
            return 0;
    }
    // Five widths, five heights and five 30-byte names end at byte 1066, so a shorter block cannot
    // be converted.
    if (layout < 0x4006) {
        if (n < 916 + 5 * 30)
            return 0;
        if (!dmv_PutUserPapers(work, s, 5, 896, 906, 916, 2, 30))
            return 0;
    }
    // The layout is stamped 0x5000 and not the current word, because the result is an intermediate
    // block that still goes through dmv_UpgradeDeviceSettings.
    dmv_SetDeviceNumber(work, ITEM_DEVICE_CONFIG_STAMP, DMV_FORMAT_WORD);
    dmv_SetDeviceNumber(work, ITEM_DEVICE_LAYOUT_WORD, 0x5000);
    return 1;
}

// Brings a stored device block to the current layout in out.
INT dmv_MigrateDeviceSettings(const DeviceSettings *stored, DeviceSettings *out, ModelSession *session)
{
    if (!stored || !out || !session)
        return -1;
    DeviceSettings *defaults = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    DeviceSettings *work = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    DeviceSettings *converted = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    INT result = -1;
    // If memory or the model defaults are lacking, the answer stays -1 and out is not touched.
    if (defaults && work && converted && dmv_DeviceDefaults(session, defaults)) {
        DeviceVersions was, now;
        DWORD defaultClass = 0;
        dmv_DeviceNumber(defaults, ITEM_MODEL_CLASS, &defaultClass);
        // Defaults are the answer from here on unless a branch below succeeds, so a foreign class,
        // a newer format or a failed conversion needs no handling of its own.
        result = 2;
        if (dmv_ReadDeviceVersions(stored, (WORD)defaultClass, &was) &&
            dmv_ReadDeviceVersions(defaults, (WORD)defaultClass, &now) && was.modelClass == now.modelClass &&
            was.format <= now.format) {
            // With equal format words the layouts must be equal too; a differing layout is not
            // upgraded and ends in the defaults.
            if (was.format == now.format) {
                if (was.layout == now.layout) {
                    std::memcpy(work, stored, sizeof(DeviceSettings));
                    result = 1;
                }
            } else if (was.layout < 0x5000) {
                // Two steps: the old block is first brought to layout 0x5000 in converted, then
                // upgraded into work. Passing 0x5000 as the layout means the special case for
                // 0x5002 does not run on this path.
                if (dmv_ConvertOldDeviceSettings(stored, was.size, was.layout, was.modelClass, converted, defaults,
                                                 session))
                    result = dmv_UpgradeDeviceSettings(converted, DEVICE_SETTINGS_SIZE, 0x5000, work, defaults,
                                                       session);
            } else {
                result = dmv_UpgradeDeviceSettings(stored, was.size, was.layout, work, defaults, session);
            }
        }
        // Results 0 and 1 both leave the finished block in work, so only 2 needs the defaults.
        std::memcpy(out, result == 2 ? defaults : work, sizeof(DeviceSettings));
    }
    if (defaults)
        GlobalFree(defaults);
    if (work)
        GlobalFree(work);
    if (converted)
        GlobalFree(converted);
    return result;
}

// Fills a per-user record from the device settings.
INT dmv_MakeUserSettings(HANDLE printer, ModelSession *session, DeviceSettings *device, UserSettingInfo *out)
{
    (void)printer;
    if (!session || !device || !out)
        return 0;
    ZeroMemory(out, sizeof(*out));
    // The record carries its version, block lengths, the device block's version words and the
    // model class along with the fields.
    out->version = 3;
    out->userBlockLength = USER_BLOCK_SIZE;
    out->accountBlockLength = ACCOUNT_BLOCK_SIZE;
    DWORD v = 0;
    if (!dmv_DeviceNumber(device, ITEM_DEVICE_CONFIG_STAMP, &v))
        return 0;
    out->item8203 = (WORD)v;
    if (!dmv_DeviceNumber(device, ITEM_DEVICE_LAYOUT_WORD, &v))
        return 0;
    out->item8204 = (WORD)v;
    if (!dmv_DeviceNumber(device, ITEM_MODEL_CLASS, &v))
        return 0;
    out->item5137 = (WORD)v;
    BYTE *record = (BYTE *)out;
    for (const UserFieldRow &row : dmv_UserFields) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        // One unreadable item fails the whole record, leaving out partly filled, so it must not be
        // used after an answer of 0.
        if (itm_GetValue(row.item, NULL, device, &type, &size, &slot) != ITM_STATUS_OK)
            return 0;
        if (row.type == ITEM_TYPE_STRING) {
            // The copy is limited by both the value and the field. The last two bytes are then
            // cleared, so a value that fills the field loses its last character but still ends in
            // a zero. A null pointer leaves the field empty.
            DWORD n = size < row.bytes ? size : row.bytes;
            if (slot.pointer)
                std::memcpy(record + row.offset, slot.pointer, n);
            record[row.offset + row.bytes - 1] = 0;
            record[row.offset + row.bytes - 2] = 0;
        } else {
            std::memcpy(record + row.offset, slot.bytes, row.bytes);
        }
    }
    WORD error = 0;
    WCHAR *name = ddd_GetModelName(session, &error);
    if (!name)
        return 0;
    // The limit of 32 counts the terminator, so at most 31 characters of the name are kept.
    lstrcpynW(out->modelName, name, 32);
    GlobalFree(name);
    return 1;
}

// Writes a per-user record's fields of the blocks the mode names into the
// device settings; works on a copy, so a write that fails leaves them as they were.
INT dmv_ApplyUserSettings(HANDLE printer, ModelSession *session, DeviceSettings *device,
                          const UserSettingInfo *record, WORD mode)
{
    (void)printer;
    (void)session;
    if (!device || !record || mode > 3)
        return 0;
    DeviceSettings *work = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    if (!work)
        return 0;
    // Writes go to this copy, and the caller's block is replaced only after the last row has
    // succeeded.
    std::memcpy(work, device, sizeof(DeviceSettings));
    const BYTE *bytes = (const BYTE *)record;
    INT ok = 1;
    for (const UserFieldRow &row : dmv_UserFields) {
        BOOL account = row.offset >= DMV_ACCOUNT_FIELDS;
        // Mode 1 skips the user rows, modes 2 and 3 skip the account rows, and mode 0 writes every
        // row.
        if ((mode == 1 && !account) || (mode >= 2 && account))
            continue;
        ValueSlot slot;
        slot.raw = 0;
        WCHAR text[130];
        DWORD size = row.bytes;
        if (row.type == ITEM_TYPE_STRING) {
            // The field's text with a terminator inside the field.
            DWORD chars = row.bytes / 2;
            // The widest field, 258 bytes, is 129 characters and fits the buffer of 130. The
            // terminator is forced because the record's text may fill its field.
            std::memcpy(text, bytes + row.offset, chars * 2);
            text[chars - 1] = 0;
            slot.pointer = text;
            // The size passed on is that of the actual text with its terminator, not the field
            // width: "AB" gives 6 bytes.
            size = (DWORD)(lstrlenW(text) + 1) * sizeof(WCHAR);
        } else {
            std::memcpy(slot.bytes, bytes + row.offset, row.bytes);
        }
        if (itm_SetValue(row.item, NULL, work, row.type, size, &slot) != ITM_STATUS_OK) {
            ok = 0;
            break;
        }
    }
    if (ok)
        std::memcpy(device, work, sizeof(DeviceSettings));
    GlobalFree(work);
    return ok;
}

// The per-user record laid over freshly loaded settings, as the layout word says.
static void dmv_LoadUserPart(HANDLE printer, HANDLE writable, BOOL mayWrite, DeviceSettings *buffer,
                             ModelSession *session, DWORD layout)
{
    // Nothing is reported from here: when the record cannot be allocated, loaded or applied, the
    // settings stay as they were read.
    UserSettingInfo *record = (UserSettingInfo *)GlobalAlloc(GPTR, sizeof(UserSettingInfo));
    if (!record)
        return;
    BYTE id[STO_PRNID_BYTES];
    // From layout 0x4005 on, a printer without an id gets a new one if writing is allowed. The
    // record is then applied over the block whenever it can be loaded.
    if (layout >= 0x4005) {
        if (!sto_ReadPrnId(printer, id) && mayWrite && sto_MakePrnId(writable, id))
            sto_WritePrnId(writable, id);
        if (sto_LoadUserSettings(printer, session, record, 0))
            dmv_ApplyUserSettings(printer, session, buffer, record, 0);
    } else if (sto_ReadPrnId(printer, id) && sto_HasUserSettings(printer, session)) {
        if (sto_LoadUserSettings(printer, session, record, 0))
            dmv_ApplyUserSettings(printer, session, buffer, record, 0);
    } else if (dmv_MakeUserSettings(printer, session, buffer, record)) {
        // An older block with no record yet still carries the user's fields itself, so they are
        // taken from it to make the first record. The block in memory is not changed.
        sto_SaveUserSettings(printer, session, record, 0);
    }
    GlobalFree(record);
}

// Loads the printer's device settings into out.
INT dmv_LoadDeviceSettings(HANDLE printer, DeviceSettings *out, ModelSession *session)
{
    return dmv_LoadDeviceSettingsStatus(printer, out, session, NULL);
}

INT dmv_LoadDeviceSettingsStatus(HANDLE printer, DeviceSettings *out, ModelSession *session, INT *status)
{
    INT ignored = 0;
    // Binding to a local when status is null lets every path below set the reason without a null
    // check.
    INT &why = status ? *status : ignored;
    why = STO_LOAD_FAILED;
    if (!out || !session)
        return 0;
    DeviceSettings *buffer = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    DeviceSettings *result = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    INT produced = 0;
    DWORD layout = 0, format = 0;
    void *holder = buffer;
    DWORD size = sizeof(DeviceSettings);
    INT read = buffer && result && printer &&
               sto_ReadChunkedDataStatus(printer, &size, CHUNK_PRINTER_DATA, &holder, TRUE, &why);
    if (!buffer || !result || !printer)
        why = STO_LOAD_FAILED;
    // A block whose layout word cannot be read is treated as not read, which leads to the model
    // defaults further down.
    if (read && !dmv_DeviceNumber(buffer, ITEM_DEVICE_LAYOUT_WORD, &layout)) {
        why = STO_LOAD_DAMAGED;
        read = 0;
    }
    if (read) {
        PRINTER_INFO_2W *info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(printer, 2);
        HANDLE writable = NULL;
        BOOL mayWrite = TRUE;
        PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
        // The printer is opened a second time by name to get full access, since the caller's
        // handle may have been opened with less.
        if (!info || !OpenPrinterW(info->pPrinterName, &writable, &all)) {
            // Only a refusal of access turns off the making of a new printer id. After another
            // failure mayWrite stays set and the caller's own handle is used for writing.
            mayWrite = GetLastError() != ERROR_ACCESS_DENIED;
            writable = NULL;
        }
        // This runs before the format check, so the user's fields are already in buffer and go
        // through the copy or the migration with the rest. It gets the layout word as stored,
        // because that decides how the record is treated.
        dmv_LoadUserPart(printer, writable ? writable : printer, mayWrite, buffer, session, layout);
        if (writable)
            ClosePrinter(writable);
        if (info)
            GlobalFree(info);
        // Damaged is the presumed reason until a branch below finds a better one; it also stays
        // when migration answers 2 or -1.
        why = STO_LOAD_DAMAGED;
        if (dmv_DeviceNumber(buffer, ITEM_DEVICE_CONFIG_STAMP, &format)) {
            if (format == DMV_FORMAT_WORD) {
                std::memcpy(result, buffer, sizeof(DeviceSettings));
                produced = 1;
                why = STO_LOAD_OK;
            } else if (format > DMV_FORMAT_WORD) {
                // Settings of a newer format are not converted, so result is filled with the
                // defaults below.
                why = STO_LOAD_NEWER;
            } else {
                // Answer 2 has already put the model defaults into result, so it counts as
                // produced, but the reason is left at damaged to tell the caller that the stored
                // values were not used.
                INT migrated = dmv_MigrateDeviceSettings(buffer, result, session);
                if (migrated != -1)
                    produced = 1;
                if (migrated == 0 || migrated == 1)
                    why = STO_LOAD_OK;
            }
        }
    }
    // The common fallback when nothing was stored, the read failed, the format is newer or
    // migration answered -1.
    if (!produced && result && dmv_DeviceDefaults(session, result))
        produced = 1;
    if (produced) {
        // Policy comes last so that its enforced values win over stored, migrated and default ones
        // alike.
        dmv_ApplyPolicy(session->policy, NULL, result, POLICY_MODE_ENFORCED);
        // This is the only write to out, so a failed load leaves the caller's block unchanged.
        std::memcpy(out, result, sizeof(DeviceSettings));
    }
    if (buffer)
        GlobalFree(buffer);
    if (result)
        GlobalFree(result);
    return produced;
}

// Writes model string 2 as printer data "SPLUserModePrinterDriver".
INT dmv_WriteUserModeDriverValue(HANDLE printer, ModelSession *session)
{
    if (!printer || !session)
        return 0;
    WCHAR *text = NULL;
    // Here 0 means success, and the returned text belongs to this function, which frees it with
    // GlobalFree.
    if (ddd_GetModelString(session->mainFile, 2, &text) != 0 || !text)
        return 0;
    INT ok = 0;
    PRINTER_INFO_2W *info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(printer, 2);
    HANDLE writable = NULL;
    PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
    // Setting printer data needs more access than the caller's handle may have, so the printer is
    // reopened by name with full access.
    if (info && OpenPrinterW(info->pPrinterName, &writable, &all)) {
        ok = SetPrinterDataW(writable, (LPWSTR)TEXT("SPLUserModePrinterDriver"), REG_SZ, (LPBYTE)text,
                             (DWORD)lstrlenW(text) * sizeof(WCHAR)) == ERROR_SUCCESS;
        ClosePrinter(writable);
    }
    if (info)
        GlobalFree(info);
    GlobalFree(text);
    return ok;
}

// No notice is shown.
INT dmv_GetPrinterNotice(HANDLE printer, HMODULE resources)
{
    (void)printer;
    (void)resources;
    return 0;
}

// Saves the settings as printer data without the user's and account fields;
// works on a copy so the caller's block keeps its own fields whatever happens.
INT dmv_SaveDeviceSettings(HANDLE printer, DeviceSettings *settings, ModelSession *session, INT store)
{
    // This value is written even when store is 0, and its failure does not stop the save. With
    // store at 0 the function still answers 0, which then does not mean an error.
    dmv_WriteUserModeDriverValue(printer, session);
    if (!store)
        return 0;
    if (!settings || !session)
        return 0;
    DeviceSettings *copy = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    UserSettingInfo *blank = (UserSettingInfo *)GlobalAlloc(GPTR, sizeof(UserSettingInfo));
    INT ok = 0;
    if (copy && blank) {
        std::memcpy(copy, settings, sizeof(DeviceSettings));
        // The order matters: the record is filled first so that its version words and model name
        // are valid, then its fields are reset, then mode 0 puts both blocks back into the copy.
        // Each step runs only if the one before succeeded, so nothing is stored while the user's
        // fields are still in the copy.
        ok = dmv_MakeUserSettings(printer, session, copy, blank) && sto_ResetUserSettingFields(printer, blank) &&
             dmv_ApplyUserSettings(printer, session, copy, blank, 0) &&
             sto_WriteChunkedData(printer, copy, sizeof(DeviceSettings), CHUNK_PRINTER_DATA);
    }
    if (copy)
        GlobalFree(copy);
    if (blank)
        GlobalFree(blank);
    return ok ? 1 : 0;
}
