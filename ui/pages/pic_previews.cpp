// The layout and paper-feed previews and the position icons: the settings are
// read into a state, the state picks one row of each layer group by table
// arithmetic, and the rows' bitmaps become the picture's layers. Nothing is
// kept between paints.
#include "pages/pic.h"

#include "ddd.h"
#include "ddd_session.h"
#include "engine/pge.h"
#include "itm.h"
#include "pages/pic_layer_rows.h"
#include "trc.h"
#include "utl.h"
#include "uut.h"

#include <cstring>

// Turns settings into positioned bitmaps along two paths, page layout and paper feed, and picks
// single icons for position controls. pic_ComposeLayoutPreview collects a state, selects rows and
// loads them, in that order; pic_ComposeFeedPreview has its own first two stages and shares
// pic_LoadLayerRows. Selection works on plain numbers, so a new setting must pass through the
// state to affect a preview. A group's rows lie in the order of its index digits, so digits, their
// bases and the tables must change together. The caller receives the layer array and releases it
// with pic_FreeLayers.
static_assert(PIC_LAYER_ROW_COUNT == 1525u, "the previews' groups hold 1,525 rows");

// Searches the groups one by one for an exact, case-sensitive name; null or an unknown name gives
// null.
const LayerGroup *pic_FindLayerGroup(const char *name)
{
    if (!name)
        return nullptr;
    for (const LayerGroup &group : pic_LayerGroups)
        if (std::strcmp(group.name, name) == 0)
            return &group;
    return nullptr;
}

const LayerEntry *pic_LayerRow(const char *group, DWORD index)
{
    const LayerGroup *slice = pic_FindLayerGroup(group);
    // The index counts from the group's first row; the check keeps it from reaching rows outside
    // the group.
    return slice && index < slice->count ? &pic_LayerRows[slice->first + index] : nullptr;
}

namespace {

// ---- reading the settings ----

// The page shows the item disabled or hidden (states 1, 6 and 7): its value
// does not count for the preview.
bool KeepsDefault(HWND page, WORD item)
{
    // An item whose state can't be obtained counts as shown, so its stored value is used.
    SHORT code = 0;
    if (!pge_GetItemState(page, item, &code, nullptr))
        return false;
    return code == PGE_STATE_DISABLED || code == PGE_STATE_HIDDEN || code == 7;
}

// Ties an item to the LayoutState member that receives it. The fallback stands when the value does
// not count, and device chooses which settings block is read.
struct LayoutField {
    WORD item;
    INT LayoutState::*field;
    INT fallback;
    bool device;
};

// Where a 0 would be refused, the fallback is a usable value: O refuses orientation 0, D duplex 0
// and P poster tiles 0, and one refusal costs the whole preview.
const LayoutField kLayoutFields[] = {
    {ITEM_LAYOUT_ORIENTATION, &LayoutState::setting294, 0, false},
    {ITEM_DM_ORIENTATION, &LayoutState::orientation, 1, false},
    {ITEM_DM_DUPLEX, &LayoutState::duplex, 1, false},
    {ITEM_SOURCE_A_ON, &LayoutState::setting1313, 0, false},
    {ITEM_PAGES_PER_SHEET, &LayoutState::pagesPerSheet, 1, false},
    {ITEM_PAGE_ORDER, &LayoutState::pageOrder, 0, false},
    {ITEM_LAYOUT_KIND, &LayoutState::layoutKind, 0, false},
    {ITEM_POSTER_TILES, &LayoutState::posterTiles, 514, false},
    {ITEM_POSTER_MARKS, &LayoutState::setting1285, 0, false},
    {ITEM_STAPLE, &LayoutState::staplePosition, 0, false},
    {ITEM_PUNCH, &LayoutState::punchPosition, 0, false},
    {ITEM_BOOKLET_BINDING, &LayoutState::setting322, 0, false},
    {ITEM_BOOKLET_KIND, &LayoutState::setting446, 0, false},
    {ITEM_TURN_PAGES, &LayoutState::setting437, 0, false},
    {ITEM_SOURCE_A_KIND, &LayoutState::setting441, 0, false},
    {ITEM_PUNCH_UNIT, &LayoutState::setting5154, 0, true},
    {ITEM_PUNCH_HOLES, &LayoutState::setting445, 0, false},
    {ITEM_BKTP_LINE_ON, &LayoutState::setting1328, 0, false},
    {ITEM_BANNER_SHEET, &LayoutState::bannerSheet, 0, false},
    {ITEM_BANNER_PLACE, &LayoutState::setting458, 2, false},
    {ITEM_RESET_EVERY_SIDE, &LayoutState::setting339, 0, false},
    {ITEM_LAYOUT_SWITCH, &LayoutState::setting1330, 0, false},
    {ITEM_OUTPUT_ICON, &LayoutState::setting448, 0, false},
    {ITEM_OUTPUT_ICON_FLAG, &LayoutState::setting449, 0, false},
};

// The model offers no choice of the item: its settings block holds 0 there.
bool NotOffered(HWND page, WORD item)
{
    // Without a model there is nothing to ask, so the item counts as offered and its value is
    // read.
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet || !sheet->model)
        return false;
    FeatureRecord *record = nullptr;
    const WCHAR *name = nullptr;
    WORD error = 0;
    if (!ddd_GetFeatureInfo(sheet->model, item, nullptr, nullptr, &name, &record, &error))
        return true;
    // The record only proves that the item exists, so it is handed back at once.
    ddd_ReleaseRecord(record);
    return false;
}

}  // namespace

// Fills the state for the selection stage. The answer is 0 for success, 2 for a missing argument
// and 4 for a setting that could not be read; after a 4 the state is only partly filled and must
// not be used.
INT pic_CollectLayoutState(DocumentSettings *document, HWND page, LayoutState *state)
{
    if (!document || !page || !state)
        return 2;
    DocumentSettings *pageDocument = nullptr;
    DeviceSettings *device = nullptr;
    // Only the device settings are taken from the page; document values come from the caller's
    // block.
    pge_GetCurrentSettings(page, &pageDocument, &device);
    *state = LayoutState{};
    for (const LayoutField &field : kLayoutFields) {
        // The fallback is stored first, so both skips below leave a usable value behind.
        state->*field.field = field.fallback;
        if (KeepsDefault(page, field.item))
            continue;
        // A model without the choice leaves a 0 that no layer table takes
        // where the default is not 0 (one page a sheet, simplex, 2 x 2
        // tiles): the default stands for it, so that the preview still shows.
        if (field.fallback != 0 && NotOffered(page, field.item))
            continue;
        if (!pic_ReadSetting(field.item, field.device ? nullptr : document, field.device ? device : nullptr,
                             &(state->*field.field)))
            return 4;
    }
    INT collate = 0;
    if (!KeepsDefault(page, ITEM_DM_COLLATE)) {
        if (!pic_ReadSetting(ITEM_DM_COLLATE, document, nullptr, &collate))
            return 4;
        // Just the value 1 counts as collated; a disabled or hidden item leaves the zero from the
        // initialisation.
        state->collate = collate == 1;
    }
    // The colour mode counts whatever the page shows of it.
    if (!pic_ReadSetting(ITEM_COLOR_MODE, document, nullptr, &state->colourMode))
        return 4;
    if (!KeepsDefault(page, ITEM_STAMP_NAME)) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        if (itm_GetValue(ITEM_STAMP_NAME, document, nullptr, &type, &size, &slot) != ITM_STATUS_OK)
            return 4;
        const WCHAR *name = type == ITEM_TYPE_STRING ? static_cast<const WCHAR *>(slot.pointer) : nullptr;
        // The size is tested before the first character is read, so an empty block is not touched;
        // a name of no characters counts as none.
        state->hasStampName = name && size >= sizeof(WCHAR) && name[0] != 0;
    }
    // Six consecutive items are tried in order, and the first one with a nonzero value ends the
    // search.
    for (WORD item = ITEM_ANNOTATION_SWITCH_FIRST; item < ITEM_ANNOTATION_SWITCH_FIRST + 6; item++) {
        INT value = 0;
        if (KeepsDefault(page, item))
            continue;
        if (!pic_ReadSetting(item, document, nullptr, &value))
            return 4;
        if (value != 0) {
            state->annotationItem = value;
            break;
        }
    }
    // Some page counts turn the sheet against the pages. Orientation 1 with 2 pages gives sheet 2,
    // orientation 2 with 2 pages gives sheet 1, and orientation 2 with 1 page gives sheet 2. B and
    // the sheet, binding, staple and punch groups depend on this result.
    bool flip = state->orientation == 1
                    ? (state->pagesPerSheet == 2 || state->pagesPerSheet == 8 || state->pagesPerSheet == 32)
                    : (state->pagesPerSheet == 1 || state->pagesPerSheet == 4 || state->pagesPerSheet == 16);
    state->sheetOrientation = flip ? 2 : 1;
    return 0;
}

namespace {

// ---- the layout groups ----

// The rows being collected and the status of the groups that refused.
struct Picker {
    const LayoutState *s;
    // The caller's array, which must have room for PIC_MOST_LAYOUT_ROWS entries.
    LayerEntry *rows;
    INT count;
    // Nothing sets a refusal back to PIC_OK, so one refused group fails the selection even though
    // later groups still run.
    PictureStatus status;
};

// A running index: each step appends a digit, a value outside a step's table
// stops the group.
struct Index {
    const LayoutState *s;
    DWORD value;
    // Once false it stays false; further digits may still be appended, but Take ignores the value.
    bool ok;

    Index &Digit(DWORD base, INT digit)
    {
        // The first digit weighs most. Start(p).O().V() with orientation 2 and setting437 at 0
        // goes 0, 1, 2 and so names row 2.
        value = value * base + static_cast<DWORD>(digit);
        return *this;
    }
    Index &Fail()
    {
        ok = false;
        return *this;
    }
    bool Many() const
    {
        return s->pagesPerSheet != 1;
    }
    Index &O()
    {
        return s->orientation == 1 || s->orientation == 2 ? Digit(2, s->orientation == 2) : Fail();
    }
    Index &F()
    {
        // The digit is 1 when setting294 and orientation name different values of 1 and 2, and 0
        // when they agree or setting294 is 0.
        if (s->setting294 < 0 || s->setting294 > 2)
            return Fail();
        return Digit(2, (s->setting294 == 1 && s->orientation == 2) || (s->setting294 == 2 && s->orientation == 1));
    }
    Index &R()
    {
        // One page has no order, so no digit is added and the index stays shorter. Two pages take
        // orders 1 and 2 in base 2, other counts orders 3 to 6 in base 4, where order 5 gives
        // digit 2.
        if (s->pagesPerSheet == 1)
            return *this;
        if (s->pagesPerSheet == 2)
            return s->pageOrder == 1 || s->pageOrder == 2 ? Digit(2, s->pageOrder == 2) : Fail();
        return s->pageOrder >= 3 && s->pageOrder <= 6 ? Digit(4, s->pageOrder - 3) : Fail();
    }
    Index &V()
    {
        // Values 1 and 2 of setting437 are relative. For one page they are resolved by
        // orientation: value 1 with orientation 2 gives digit 1. With several pages and a nonzero
        // setting294, that setting decides instead, so value 1 with setting294 at 1 gives 0.
        bool bySheet = Many() && s->setting294 != 0;
        switch (s->setting437) {
        case 0: return Digit(2, 0);
        case 3: return Digit(2, 1);
        case 1: return Digit(2, bySheet ? s->setting294 == 2 : s->orientation == 2);
        case 2: return Digit(2, bySheet ? s->setting294 == 1 : s->orientation == 1);
        default: return Fail();
        }
    }
    Index &B()
    {
        // The same duplex value falls into across or along depending on the sheet. Duplex 2 with
        // staple 5 gives 1 on sheet 1, where staples 4 to 6 count, but 0 on sheet 2, where 6 to 8
        // count. Staple 6 counts in both cases.
        bool across = (s->duplex == 2 && s->sheetOrientation == 1) || (s->duplex == 3 && s->sheetOrientation == 2);
        bool along = (s->duplex == 2 && s->sheetOrientation == 2) || (s->duplex == 3 && s->sheetOrientation == 1);
        INT staple = s->staplePosition;
        bool bit = (across && (s->punchPosition == 3 || (staple >= 4 && staple <= 6))) ||
                   (along && (s->punchPosition == 4 || (staple >= 6 && staple <= 8)));
        return Digit(2, bit);
    }
    Index &K()
    {
        return s->setting322 == 0 || s->setting322 == 1 ? Digit(2, s->setting322) : Fail();
    }
    Index &P()
    {
        switch (s->posterTiles) {
        // The tile code holds the count twice, as 514 = 2 * 256 + 2 for 2 x 2 tiles.
        case 514: return Digit(3, 0);
        case 771: return Digit(3, 1);
        case 1028: return Digit(3, 2);
        default: return Fail();
        }
    }
    Index &N()
    {
        // One page is refused here, so groups using this digit are taken only for several pages.
        switch (s->pagesPerSheet) {
        case 2: return Digit(5, 0);
        case 4: return Digit(5, 1);
        case 8: return Digit(5, 2);
        case 16: return Digit(5, 3);
        case 32: return Digit(5, 4);
        default: return Fail();
        }
    }
    Index &D()
    {
        // Duplex 1 is refused, so callers test for it before building the index.
        return s->duplex == 2 || s->duplex == 3 ? Digit(2, s->duplex == 3) : Fail();
    }
};

// Begins an index; first serves as a leading digit that the caller has already worked out.
Index Start(const Picker &p, DWORD first = 0)
{
    return Index{p.s, first, true};
}

// Ends a group: its row when the index held, else the group's refusal.
void Take(Picker &p, PicLayerGroupId group, const Index &index)
{
    const LayerGroup &slice = pic_LayerGroups[group];
    // The range check also catches an index whose digits were valid but lead past the group's last
    // row.
    if (!index.ok || index.value >= slice.count) {
        p.status = PIC_BAD_ARGUMENT;
        return;
    }
    const LayerEntry &row = pic_LayerRows[slice.first + index.value];
    // An empty row is a valid combination that draws nothing, so the status stays as it is.
    if (row.bitmapId == 0)
        return;
    if (p.count >= PIC_MOST_LAYOUT_ROWS) {
        // The groups can give no more than fifteen rows: a sixteenth is a
        // fault in the tables, dropped and traced.
        trc_Printf(TEXT("pic: layout preview row %d of group %hs dropped"), p.count + 1, slice.name);
        p.status = TRC_ERROR(static_cast<PictureStatus>(PIC_BAD_ARGUMENT));
        return;
    }
    // Rows are later drawn in this order, which makes the order of the Take calls the stacking
    // order.
    p.rows[p.count++] = row;
}

// Collects the rows for ordinary pages from bottom to top: sheet, pages, colour, order, duplex,
// staples, punch holes. Each condition guards a group whose index would be refused or pointless
// without it.
void PagesPerSheetGroups(Picker &p)
{
    const LayoutState *s = p.s;
    Take(p, PIC_GROUP_SHEET, Start(p, s->sheetOrientation == 2));
    switch (s->pagesPerSheet) {
    case 1: Take(p, PIC_GROUP_PAGES1, Start(p).O().V()); break;
    case 2: Take(p, PIC_GROUP_PAGES2, Start(p).O().R().F().V()); break;
    case 4:
    case 8:
    case 16: {
        // The page count leads the index. Eight pages with orientation 1, order 4, setting294 at 0
        // and setting437 at 0 give 1, then 2, 2 * 4 + 1 = 9, 18 and finally row 36.
        INT start = s->pagesPerSheet == 4 ? 0 : s->pagesPerSheet == 8 ? 1 : 2;
        Take(p, PIC_GROUP_PAGES4TO16, Start(p, static_cast<DWORD>(start)).O().R().F().V());
        break;
    }
    // The index has no order digit here; the order of 32 pages comes from a group of its own
    // below.
    case 32: Take(p, PIC_GROUP_PAGES32, Start(p).O().F().V()); break;
    default: p.status = PIC_BAD_ARGUMENT; break;
    }
    if (s->colourMode != 1) {
        if (s->pagesPerSheet == 1)
            Take(p, PIC_GROUP_COLOUR1, Start(p).O().V());
        else
            Take(p, PIC_GROUP_COLOURN, Start(p).N().O().F().V());
    }
    if (s->pagesPerSheet == 32)
        Take(p, PIC_GROUP_ORDER32, Start(p).O().R().F().V());
    if (s->duplex != 1) {
        // The first pass takes the plain duplex row, the second the colour row on top of it, which
        // colour mode 1 leaves out.
        for (INT colour = 0; colour < 2; colour++) {
            if (colour && s->colourMode == 1)
                break;
            Index index = Start(p).D();
            if (s->pagesPerSheet == 1) {
                // The steps return a reference to the index itself, so this chain changes it
                // without an assignment.
                index.O().B().V();
                Take(p, colour ? PIC_GROUP_DUPLEXCOLOUR1 : PIC_GROUP_DUPLEX1, index);
            } else {
                index.N().O().B().F().V();
                Take(p, colour ? PIC_GROUP_DUPLEXCOLOURN : PIC_GROUP_DUPLEXN, index);
            }
        }
        Take(p, PIC_GROUP_BINDING, Start(p).D().Digit(2, s->sheetOrientation == 2).B());
    }
    if (s->staplePosition != 0) {
        // Several positions share a row: 9 uses the row of 2, and 10 that of 1. Position 10 on
        // sheet 2 gives 0 * 2 + 1 = row 1. Positions beyond 11 are refused.
        static const INT kStapleRow[12] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 1, 0, 8};
        INT staple = s->staplePosition;
        INT row = staple > 0 && staple < 12 ? kStapleRow[staple] : -1;
        // The -1 must not reach the unsigned index value, so it becomes a failed index instead.
        Index index = row < 0 ? Start(p).Fail() : Start(p, static_cast<DWORD>(row));
        Take(p, PIC_GROUP_STAPLES, index.Digit(2, s->sheetOrientation == 2));
    }
    if (s->punchPosition != 0) {
        // Position 5 shares the row of 1. Position 3 with setting5154 at 1 on sheet 1 gives 2,
        // then 2 * 3 + 2 = 8, then row 16.
        static const INT kPunchRow[6] = {-1, 0, 1, 2, 3, 0};
        INT punch = s->punchPosition;
        INT row = punch > 0 && punch < 6 ? kPunchRow[punch] : -1;
        INT kind = -1;
        // A setting5154 of 1 decides the kind alone; at 0, setting445 decides and must be 0 or 1.
        // Other combinations leave -1 and the group refuses.
        if (s->setting5154 == 1)
            kind = 2;
        else if (s->setting5154 == 0 && (s->setting445 == 0 || s->setting445 == 1))
            kind = s->setting445;
        Index index = row < 0 || kind < 0 ? Start(p).Fail() : Start(p, static_cast<DWORD>(row)).Digit(3, kind);
        Take(p, PIC_GROUP_PUNCH, index.Digit(2, s->sheetOrientation == 2));
    }
}

void PosterGroups(Picker &p)
{
    // Colour leads the index. With colour on, orientation 1, tiles 771 and setting437 at 0 it runs
    // 1, 2, 2 * 3 + 1 = 7, row 14.
    Take(p, PIC_GROUP_POSTER, Start(p, p.s->colourMode != 1).O().P().V());
    if (p.s->setting1285 != 0)
        Take(p, PIC_GROUP_POSTERMARKS, Start(p).O().P());
}

void BookletGroups(Picker &p)
{
    const LayoutState *s = p.s;
    // These rows are taken before the base and so lie beneath it, while the setting1328 row at the
    // end lies on top.
    if (s->setting446 != 0)
        Take(p, PIC_GROUP_BOOKLET446, Start(p).O().K());
    if (s->setting446 != 0 && s->setting1328 != 0)
        Take(p, PIC_GROUP_BOOKLET446AND1328, Start(p).O().K());
    Take(p, PIC_GROUP_BOOKLETBASE, Start(p).O().K());
    Take(p, PIC_GROUP_BOOKLETTURN, Start(p).O().K().V());
    if (s->colourMode != 1)
        Take(p, PIC_GROUP_BOOKLETCOLOUR, Start(p).O().K().V());
    if (s->setting1328 != 0)
        Take(p, PIC_GROUP_BOOKLET1328, Start(p).O().K());
}

// Adds the rows common to the three layout kinds, above the layout's own. A fax model gets no
// collation, banner or setting448 rows.
void OverlayGroups(Picker &p, bool fax)
{
    const LayoutState *s = p.s;
    Index turn = Start(p).O();
    Take(p, PIC_GROUP_OVERLAYTURN,
         s->setting437 >= 0 && s->setting437 <= 3 ? turn.Digit(4, s->setting437) : turn.Fail());
    if (!fax)
        Take(p, PIC_GROUP_COLLATION, Start(p, s->collate != 0));
    if (!fax) {
        // Source digit: 0 when setting1313 is off, otherwise 2 if setting441 is 1 and 1 if it is
        // anything else. Digit 1 with bannerSheet 2 and setting458 at 1 gives 1 * 3 + 2 = 5, then
        // row 11.
        INT c = s->setting1313 == 0 ? 0 : s->setting441 == 1 ? 2 : 1;
        Index banner = Start(p, static_cast<DWORD>(c));
        if (s->bannerSheet < 0 || s->bannerSheet > 2 || s->setting458 < 0 || s->setting458 > 2)
            banner.Fail();
        else
            banner.Digit(3, s->bannerSheet).Digit(2, s->setting458 == 1);
        Take(p, PIC_GROUP_BANNER, banner);
    }
    // Three yes-or-no digits: an annotation, no stamp name and setting339 at 1 give 1, 2, 5.
    Take(p, PIC_GROUP_STAMP,
         Start(p, s->annotationItem != 0).Digit(2, s->hasStampName != 0).Digit(2, s->setting339 == 1));
    if (s->setting1330 != 0 || s->staplePosition == 9 || s->staplePosition == 10 || s->punchPosition == 5)
        Take(p, PIC_GROUP_ICON36, Start(p).O());
    // A setting448 outside 1 to 4 simply has no icon, whereas a setting449 other than 0 or 1
    // refuses the preview.
    if (!fax && s->setting448 >= 1 && s->setting448 <= 4) {
        Index icon = Start(p, static_cast<DWORD>(s->setting448 - 1));
        Take(p, PIC_GROUP_ICON448,
             s->setting449 == 0 || s->setting449 == 1 ? icon.Digit(2, s->setting449) : icon.Fail());
    }
}

}  // namespace

// Turns a collected state into rows without loading anything. After a refusal count still tells
// how many rows were gathered, so the status must be checked before they are used.
PictureStatus pic_SelectLayoutLayers(const LayoutState *state, INT faxModel, LayerEntry *rows, INT *count)
{
    if (!state || !rows || !count)
        return PIC_BAD_ARGUMENT;
    Picker p = {state, rows, 0, PIC_OK};
    switch (state->layoutKind) {
    case 0: PagesPerSheetGroups(p); break;
    case 1: PosterGroups(p); break;
    case 2: BookletGroups(p); break;
    default: *count = 0; return PIC_SETTING_FAILED;
    }
    // Runs even after a refusal in the layout groups; the status survives it.
    OverlayGroups(p, faxModel != 0);
    *count = p.count;
    return p.status;
}

// Loads the bitmaps of the rows into a new layer array. A row that fails to load is skipped and
// the others are kept, so the caller may get layers together with an error status and must free
// them in that case too.
PictureStatus pic_LoadLayerRows(HMODULE module, HWND window, const LayerEntry *rows, INT count, PictureLayer **layers,
                                HPALETTE *palette)
{
    // Null rows are accepted when the count is not positive.
    if (!layers || (!rows && count > 0))
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    if (!module)
        module = utl_ResourceModule();
    LayerList list = {};
    PictureStatus status = pic_StartLayers(&list);
    if (status != PIC_OK)
        return status;
    for (INT i = 0; i < count; i++) {
        if (rows[i].bitmapId == 0)
            continue;
        HBITMAP bitmap = nullptr;
        if (pic_LoadBitmapResource(module, window, rows[i].bitmapId, palette, &bitmap) != PIC_OK || !bitmap) {
            status = PIC_NO_RESOURCE;
            continue;
        }
        if (pic_AppendLayer(&list, bitmap, rows[i].x, rows[i].y) != PIC_OK) {
            // A failed append does not take the bitmap over, so it must be deleted here.
            DeleteObject(bitmap);
            status = PIC_NO_MEMORY;
        }
    }
    // With no layer loaded the caller gets null instead of an empty array. If no row asked for a
    // bitmap, the status is still PIC_OK, so success does not promise layers.
    if (list.count == 0) {
        pic_FreeLayers(list.layers);
        return status;
    }
    *layers = list.layers;
    return status;
}

PictureStatus pic_ComposeLayoutPreview(HMODULE module, HMODULE module2, HWND page, INT controlId,
                                       DocumentSettings *document, PictureLayer **layers, HPALETTE *palette)
{
    (void)module2;
    (void)controlId;
    if (!layers)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    LayoutState state;
    INT collected = pic_CollectLayoutState(document, page, &state);
    // The collector's own codes are translated here: 2 is a bad argument, any other nonzero answer
    // a failed setting.
    if (collected == 2)
        return PIC_BAD_ARGUMENT;
    if (collected != 0)
        return PIC_SETTING_FAILED;
    LayerEntry rows[PIC_MOST_LAYOUT_ROWS];
    INT count = 0;
    // The array on the stack is as large as the limit Take enforces. One refused group drops the
    // whole preview before a bitmap is loaded.
    PictureStatus status = pic_SelectLayoutLayers(&state, uut_IsFaxModel(pge_GetSheetState(page)), rows, &count);
    if (status != PIC_OK)
        return status;
    return pic_LoadLayerRows(module, page, rows, count, layers, palette);
}

// ---- paper-feed preview ----

PictureStatus pic_CollectFeedState(DocumentSettings *document, DeviceSettings *device, FeedState *state)
{
    if (!state)
        return PIC_BAD_ARGUMENT;
    *state = FeedState{};
    struct Field {
        WORD item;
        INT FeedState::*field;
    };
    // There are no fallbacks here, unlike the layout state: a single failed read ends the
    // collection.
    static const Field kFields[] = {
        {ITEM_DM_ORIENTATION, &FeedState::orientation}, {ITEM_PER_PAGE_SECOND, &FeedState::setting328},
        {ITEM_DM_PAPER_SIZE, &FeedState::paperSize},    {ITEM_FEED_STAPLE, &FeedState::setting342},
        {ITEM_FEED_PUNCH, &FeedState::setting343},      {ITEM_TURN_PAGES, &FeedState::setting437},
        {ITEM_FEED_EXTRA_ON, &FeedState::setting1329},  {ITEM_PUNCH_HOLES, &FeedState::setting445},
    };
    for (const Field &field : kFields)
        if (!pic_ReadSetting(field.item, document, nullptr, &(state->*field.field)))
            return PIC_SETTING_FAILED;
    // Read outside the table because it comes from the device settings, not the document.
    if (!pic_ReadSetting(ITEM_PUNCH_UNIT, nullptr, device, &state->setting5154))
        return PIC_SETTING_FAILED;
    return PIC_OK;
}

// Picks up to one row from each of eight groups. Unlike the layout selection it does not refuse
// odd values: they fall back to 0 or lose a row, and only a null argument fails.
PictureStatus pic_SelectFeedLayers(const FeedState *s, LayerEntry *rows, INT *count)
{
    if (!s || !rows || !count)
        return PIC_BAD_ARGUMENT;
    // {paper code, group, large}; a paper not listed has no group and is large.
    static const INT kPapers[][3] = {{1, 2, 0},  {3, 2, 1},  {8, 0, 1},   {9, 0, 0},
                                     {12, 1, 1}, {13, 1, 0}, {257, 3, 1}, {258, 3, 0}};
    // A paper that is not listed keeps these values. Paper 9 gets group 0 and large 0, paper 8 the
    // same group with large 1.
    INT group = -1;
    INT large = 1;
    for (const auto &paper : kPapers)
        if (paper[0] == s->paperSize) {
            group = paper[1];
            large = paper[2];
        }
    INT a = 0;
    INT b = 0;
    INT c = 0;
    // Large papers swap the roles of the digits: there b follows setting328 and c the orientation,
    // while for small ones a and b follow the orientation and c setting328.
    if (large) {
        a = s->orientation == 1;
        b = s->setting328 != 1;
        c = s->orientation != 1;
    } else {
        a = b = s->orientation != 1;
        c = s->setting328 != 1;
    }
    INT m = s->setting437 >= 1 && s->setting437 <= 3 ? s->setting437 : 0;
    INT e = s->setting1329 != 0;
    INT t = s->setting342 == 1 || s->setting342 == 2 ? s->setting342 : 0;
    INT h = 0;
    // The digit is 0 for no punch or an unlisted combination, 2 for setting5154 at 1, and with
    // setting5154 at 0 it is 1 or 3 for setting445 at 0 or 1.
    if (s->setting343 != 0) {
        if (s->setting5154 == 1)
            h = 2;
        else if (s->setting5154 == 0)
            h = s->setting445 == 0 ? 1 : s->setting445 == 1 ? 3 : 0;
    }
    INT i0 = (e * 2 + large) * 2 + a;
    // Paper 1 is group 2 and small. With e 0, b 1, c 0 and m 3 the index runs 2, 4, 9, 18 and 18 *
    // 4 + 3 = 75. Without a group it is -1, which the loop below skips.
    INT i1 = group < 0 ? -1 : ((((e * 4 + group) * 2 + large) * 2 + b) * 2 + c) * 4 + m;
    // The group's row 0 is wanted just when e, large and c are all set.
    INT i2 = e && large && c ? 0 : -1;
    INT i3 = (large * 2 + a) * 3 + t;
    INT i4 = (large * 2 + a) * 4 + h;
    // The order of the picks is the drawing order, with later groups on top.
    const struct {
        PicLayerGroupId group;
        INT index;
    } picks[] = {{PIC_GROUP_FEED0, i0}, {PIC_GROUP_FEED1, i1}, {PIC_GROUP_FEED2, i0}, {PIC_GROUP_FEED3, i1},
                 {PIC_GROUP_FEED4, i1}, {PIC_GROUP_FEED5, i2}, {PIC_GROUP_FEED6, i3}, {PIC_GROUP_FEED7, i4}};
    INT n = 0;
    for (const auto &pick : picks) {
        const LayerGroup &slice = pic_LayerGroups[pick.group];
        if (pick.index < 0 || static_cast<DWORD>(pick.index) >= slice.count)
            continue;
        const LayerEntry &row = pic_LayerRows[slice.first + static_cast<DWORD>(pick.index)];
        if (row.bitmapId != 0)
            rows[n++] = row;
    }
    *count = n;
    return PIC_OK;
}

PictureStatus pic_ComposeFeedPreview(HMODULE module, HWND control, DocumentSettings *document, DeviceSettings *device,
                                     PictureLayer **layers, HPALETTE *palette)
{
    if (!layers)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    FeedState state;
    PictureStatus status = pic_CollectFeedState(document, device, &state);
    if (status != PIC_OK)
        return status;
    LayerEntry rows[PIC_MOST_FEED_ROWS];
    INT count = 0;
    // The answer can be ignored, since it fails only on null arguments and none is passed.
    pic_SelectFeedLayers(&state, rows, &count);
    return pic_LoadLayerRows(module, control, rows, count, layers, palette);
}

// ---- position icons ----

PictureStatus pic_PositionIconId(INT controlId, DocumentSettings *document, INT *iconId)
{
    if (!iconId)
        return PIC_BAD_ARGUMENT;
    *iconId = 0;
    // By binding edge (setting 267): {edge, first column, second column}.
    struct EdgeRow {
        INT edge;
        INT first;
        INT second;
    };
    // Nine edge values share five pairs of icons: 1 goes with 3, 2 with 7, 4 with 8 and 5 with 6.
    // The loop below counts to 9, so both tables must keep that length.
    static const EdgeRow kBinding1199[] = {{0, 358, 1000}, {1, 359, 999}, {3, 359, 999}, {2, 360, 997}, {7, 360, 997},
                                           {4, 361, 996},  {8, 361, 996}, {5, 362, 998}, {6, 362, 998}};
    static const EdgeRow kBinding1205[] = {{0, 363, 368}, {1, 364, 369}, {3, 364, 369}, {2, 365, 370}, {7, 365, 370},
                                           {4, 366, 372}, {8, 366, 372}, {5, 367, 371}, {6, 367, 371}};
    if (controlId == 1199 || controlId == 1205) {
        INT edge = 0;
        INT turn = 0;
        if (!pic_ReadSetting(ITEM_BINDING_EDGE, document, nullptr, &edge) ||
            !pic_ReadSetting(ITEM_TURN_PAGES, document, nullptr, &turn))
            return PIC_SETTING_FAILED;
        // The two controls use the second column for different turns. Edge 2 with turn 1 gives 360
        // for control 1199 but 370 for control 1205.
        bool second = controlId == 1199 ? (turn == 2 || turn == 3) : (turn == 1 || turn == 3);
        const EdgeRow *table = controlId == 1199 ? kBinding1199 : kBinding1205;
        for (INT i = 0; i < 9; i++)
            if (table[i].edge == edge)
                *iconId = second ? table[i].second : table[i].first;
        return PIC_OK;
    }
    if (controlId == 1508 || controlId == 1531) {
        INT gutter = 0;
        INT binding = 0;
        if (!pic_ReadSetting(ITEM_BOOKLET_GUTTER_ON, document, nullptr, &gutter) ||
            !pic_ReadSetting(ITEM_BOOKLET_BINDING, document, nullptr, &binding))
            return PIC_SETTING_FAILED;
        // {1508, 1531} by (1291 set, 322 set).
        static const INT kBooklet[2][2][2] = {{{806, 807}, {805, 801}}, {{804, 808}, {803, 802}}};
        *iconId = kBooklet[gutter != 0][binding != 0][controlId == 1531];
        // The three indices are gutter, binding and control: gutter on and binding 0 give 808 for
        // control 1531.
        return PIC_OK;
    }
    return PIC_BAD_ARGUMENT;
}

PictureStatus pic_SetPositionIcons(HMODULE module, HWND page, DocumentSettings *document, INT controlId)
{
    if (!page || !document)
        return PIC_BAD_ARGUMENT;
    INT iconId = 0;
    PictureStatus status = pic_PositionIconId(controlId, document, &iconId);
    if (status != PIC_OK)
        return status;
    // An edge without an icon ends here, leaving the control's present icon in place.
    if (iconId == 0)
        return PIC_BAD_ARGUMENT;
    // LoadIconW returns a shared icon, which must not be destroyed, so no handle has to be kept
    // for clean-up.
    HICON icon = LoadIconW(module ? module : utl_ResourceModule(), MAKEINTRESOURCEW(iconId));
    if (!icon)
        return PIC_NO_RESOURCE;
    HWND control = GetDlgItem(page, controlId);
    if (!control)
        return PIC_CALL_FAILED;
    SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    return PIC_OK;
}
