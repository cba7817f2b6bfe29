// Option illustrations of lists and combo boxes: the icon in front of each
// option, looked up by the option's value (and where the picture turns with
// the page, by orientation) in small tables ended by a key of -1.
#include "pages/pic.h"

#include "controls/ctl_list.h"

#include "itm.h"
#include "itm_option.h"

namespace {

// {option value, portrait icon, landscape icon}.
struct IconRow {
    INT key;
    INT portrait;
    INT landscape;
};

const IconRow kDuplex[] = {{1, 2354, 2405}, {2, 2355, 2406}, {3, 2356, 2407}, {-1, 0, 0}};
const IconRow kPagesPerSheet[] = {{1, 2357, 2357},  {2, 2358, 2359},  {4, 2360, 2361}, {8, 2362, 2363},
                                  {16, 2364, 2365}, {32, 2366, 2367}, {-1, 0, 0}};
const IconRow kPageOrder[] = {{0, 0, 0},       {1, 2369, 2371}, {2, 2368, 2370}, {3, 2375, 2375},
                              {4, 2374, 2374}, {5, 2373, 2373}, {6, 2372, 2372}, {-1, 0, 0}};
const IconRow kColourMode[] = {{0, 2376, 2376}, {1, 2377, 2377}, {2, 2378, 2378}, {-1, 0, 0}};
const IconRow kPoster[] = {{514, 2379, 2379}, {771, 2380, 2380}, {1028, 2381, 2381}, {-1, 0, 0}};
const IconRow kSetting291[] = {{0, 2400, 2400}, {3, 2401, 2401}, {4, 2402, 2402},
                               {5, 2403, 2403}, {6, 2404, 2404}, {-1, 0, 0}};
const IconRow kStaple[] = {{0, 2382, 2382},  {1, 2388, 2388},  {2, 2386, 2386}, {3, 2390, 2390}, {4, 2384, 2384},
                           {5, 2389, 2389},  {6, 2383, 2383},  {7, 2387, 2387}, {8, 2385, 2385}, {9, 2392, 2391},
                           {10, 2394, 2393}, {11, 2424, 2423}, {-1, 0, 0}};
const IconRow kSetting448[] = {{0, 2395, 2395}, {1, 2396, 2396}, {2, 2398, 2398},
                               {3, 2399, 2399}, {4, 2397, 2397}, {-1, 0, 0}};
// Punch icons by value, one column a punch kind (5154 = 1 the second, else
// 445 = 0 the first, other values of 445 the third).
const INT kPunch[5][3] = {
    {2408, 2408, 2408}, {2409, 2413, 2417}, {2410, 2414, 2418}, {2411, 2415, 2419}, {2412, 2416, 2420}};

// The first 16 bits of the entry's value, as the option's value.
INT EntryValue(const OptionEntry *entry)
{
    return static_cast<SHORT>(entry->value.bytes[0] | (entry->value.bytes[1] << 8));
}

// The icon of the value in its column (1 portrait, 2 landscape), 0 for none.
INT Look(const IconRow *table, INT value, INT orientation)
{
    if (orientation != 1 && orientation != 2)
        return 0;
    for (; table->key != -1; table++)
        if (table->key == value)
            return orientation == 1 ? table->portrait : table->landscape;
    return 0;
}

// The icon of an option whose picture turns with setting 7.
INT ByOrientation(const IconRow *table, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device)
{
    INT orientation = 0;
    if (!entry || !document || !device || !pic_ReadSetting(ITEM_DM_ORIENTATION, document, nullptr, &orientation))
        return 0;
    return Look(table, EntryValue(entry), orientation);
}

INT ByValue(const IconRow *table, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device)
{
    if (!entry || !document || !device)
        return 0;
    return Look(table, EntryValue(entry), 1);
}

}  // namespace

INT pic_HasOptionPicture(INT controlId)
{
    static const INT kControls[] = {1012, 1351, 1007, 1615, 1476, 1018, 1019, 1020, 1079, 1225};
    for (INT id : kControls)
        if (id == controlId)
            return 1;
    return 0;
}

INT pic_DuplexIcon(DWORD, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device)
{
    INT kind = 0;
    INT orientation = 0;
    INT pages = 0;
    if (!entry || !document || !device || !pic_ReadSetting(ITEM_LAYOUT_KIND, document, nullptr, &kind) ||
        !pic_ReadSetting(ITEM_DM_ORIENTATION, document, nullptr, &orientation))
        return 0;
    // A booklet and 1, 4 or 16 pages a sheet print in the document's own
    // orientation; other counts turn the sheet. The count is read only when
    // it matters.
    INT sheet = orientation;
    if (kind != 2) {
        if (!pic_ReadSetting(ITEM_PAGES_PER_SHEET, document, nullptr, &pages))
            return 0;
        if (pages != 1 && pages != 4 && pages != 16)
            sheet = orientation == 1 ? 2 : 1;
    }
    return Look(kDuplex, EntryValue(entry), sheet);
}

// A provider that looks its table up by value alone or by orientation.
#define PIC_TABLE_PROVIDER(name, lookup, table)                                                                        \
    INT name(DWORD, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device)                      \
    {                                                                                                                  \
        return lookup(table, entry, document, device);                                                                 \
    }
PIC_TABLE_PROVIDER(pic_PagesPerSheetIcon, ByOrientation, kPagesPerSheet)
PIC_TABLE_PROVIDER(pic_PageOrderIcon, ByOrientation, kPageOrder)
PIC_TABLE_PROVIDER(pic_ColourModeIcon, ByValue, kColourMode)
PIC_TABLE_PROVIDER(pic_PosterIcon, ByValue, kPoster)
PIC_TABLE_PROVIDER(pic_Setting291Icon, ByValue, kSetting291)
PIC_TABLE_PROVIDER(pic_StapleIcon, ByOrientation, kStaple)
PIC_TABLE_PROVIDER(pic_Setting448Icon, ByValue, kSetting448)

INT pic_PunchIcon(DWORD, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device)
{
    if (!entry || !document || !device)
        return 0;
    INT value = EntryValue(entry);
    if (value == 5) {
        INT orientation = 0;
        if (!pic_ReadSetting(ITEM_DM_ORIENTATION, document, nullptr, &orientation))
            return 0;
        return orientation == 1 ? 2421 : orientation == 2 ? 2422 : 0;
    }
    if (value < 0 || value > 4)
        return 0;
    INT unit = 0;
    if (!pic_ReadSetting(ITEM_PUNCH_UNIT, nullptr, device, &unit))
        return 0;
    INT column = 1;
    if (unit != 1) {
        INT holes = 0;
        if (!pic_ReadSetting(ITEM_PUNCH_HOLES, document, nullptr, &holes))
            return 0;
        column = holes != 0 ? 2 : 0;
    }
    return kPunch[value][column];
}

// The combo boxes that draw an option picture in front of each entry.
#define PIC_OPTION_COMBO(name, provider)                                                                               \
    const ListSpec name = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_SECOND_ICON, nullptr, nullptr, provider}
PIC_OPTION_COMBO(pic_DuplexCombo, pic_DuplexIcon);
PIC_OPTION_COMBO(pic_PagesPerSheetCombo, pic_PagesPerSheetIcon);
PIC_OPTION_COMBO(pic_PageOrderCombo, pic_PageOrderIcon);
PIC_OPTION_COMBO(pic_ColourModeCombo, pic_ColourModeIcon);
PIC_OPTION_COMBO(pic_PosterCombo, pic_PosterIcon);
