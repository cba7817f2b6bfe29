// The layout and paper-feed previews: the rows each group keeps at its place
// in the one table, the layers a layout state and a feed state pick, the
// settings the page hides or disables keeping their defaults, and the
// position icons.
#include "pic_preview_testing.h"

#include "pages/pic_layer_rows.h"

#include "dib_writer.h"
#include "res_file.h"

#include <cstring>
#include <set>

namespace {

using pictests::Layer;
using pictests::Layers;

// The layout state of a sheet nobody changed: portrait, one page a sheet,
// simplex, colour.
LayoutState Defaults()
{
    // Zeroing comes first because a test changes only the few fields it is about; staples, punch,
    // collation and the other options must be off unless a case turns them on.
    LayoutState s = {};
    s.orientation = 1;
    s.sheetOrientation = 1;
    s.duplex = 1;
    s.pagesPerSheet = 1;
    // Poster tiles are packed one count per byte: 514 is 2 * 256 + 2, so 2 x 2. It matters only
    // once layoutKind is 1.
    s.posterTiles = 514;
    // This setting's default is 2 rather than 0, the same value the collected state falls back to
    // when the page hides it.
    s.setting458 = 2;
    return s;
}

// The sheet orientation the collected state derives.
LayoutState Sheet(LayoutState s)
{
    // Page counts of 2, 8 and 32 turn the sheet against the pages, while 1, 4 and 16 keep it.
    // Portrait with 2 a sheet gives sheet orientation 2, landscape with 8 gives 1, and landscape
    // with 4 stays 2. Another page count yields 1 under both orientations.
    bool flip = s.orientation == 1 ? (s.pagesPerSheet == 2 || s.pagesPerSheet == 8 || s.pagesPerSheet == 32)
                                   : (s.pagesPerSheet == 1 || s.pagesPerSheet == 4 || s.pagesPerSheet == 16);
    s.sheetOrientation = flip ? 2 : 1;
    return s;
}

TEST(PicLayerTable, EveryGivenRowIsAtItsPlace)
{
    // Spot checks of exact rows, by group name and index within the group. The indexes are what
    // the selection code computes from the settings, so a row moved inside its group would draw
    // the wrong picture even if all bitmap ids were still present.
    struct Row {
        const char *group;
        DWORD index;
        INT id, x, y;
    } rows[] = {
        {"sheet", 0, 7000, 95, 15},     {"sheet", 1, 7001, 87, 27},    {"colour1", 0, 7126, 104, 24},
        {"colour1", 1, 7127, 104, 101}, {"colour1", 2, 7128, 96, 36},  {"colour1", 3, 7129, 96, 89},
        {"binding", 0, 7495, 156, 7},   {"binding", 1, 7496, 95, 7},   {"binding", 2, 7497, 79, 88},
        {"binding", 3, 7498, 79, 27},   {"binding", 4, 7499, 87, 104}, {"binding", 5, 7500, 87, 15},
        {"binding", 6, 7501, 176, 19},  {"binding", 7, 7502, 87, 19},  {"collation", 0, 7714, 2, 32},
        {"collation", 1, 7715, 2, 32},  {"icon36", 0, 7740, 36, 0},    {"icon36", 1, 7741, 36, 0},
        {"banner", 0, 0, 0, 0},         {"stamp", 0, 0, 0, 0},         {"feed0", 0, 7583, 32, 31},
        {"feed0", 1, 7584, 40, 19},     {"feed0", 2, 7585, 32, 31},    {"feed0", 3, 7586, 40, 19},
        {"feed0", 4, 7587, 32, 31},     {"feed0", 5, 7588, 40, 19},    {"feed0", 6, 7585, 32, 31},
        {"feed0", 7, 7586, 40, 19},     {"feed2", 0, 7585, 27, 26},    {"feed2", 1, 7586, 35, 14},
        {"feed2", 2, 7669, 27, 26},     {"feed2", 3, 7670, 35, 14},    {"feed2", 4, 7585, 27, 26},
        {"feed2", 5, 7586, 35, 14},     {"feed2", 6, 7671, 27, 14},    {"feed2", 7, 7672, 23, 14},
        {"feed5", 0, 7705, 52, 39},     {"feed6", 0, 0, 0, 0},         {"feed6", 1, 7505, 29, 28},
        {"feed6", 2, 7504, 29, 42},     {"feed6", 3, 0, 0, 0},         {"feed6", 4, 7505, 37, 16},
        {"feed6", 5, 7506, 51, 16},     {"feed6", 6, 0, 0, 0},         {"feed6", 7, 7505, 30, 29},
        {"feed6", 8, 7504, 32, 42},     {"feed6", 9, 0, 0, 0},         {"feed6", 10, 7505, 38, 17},
        {"feed6", 11, 7506, 51, 19},    {"feed7", 0, 0, 0, 0},         {"feed7", 1, 7518, 30, 53},
        {"feed7", 2, 7522, 30, 36},     {"feed7", 3, 7520, 30, 36},    {"feed7", 4, 0, 0, 0},
        {"feed7", 5, 7523, 62, 17},     {"feed7", 6, 7527, 45, 17},    {"feed7", 7, 7525, 45, 17},
        {"feed7", 8, 0, 0, 0},          {"feed7", 9, 7518, 34, 53},    {"feed7", 10, 7522, 34, 36},
        {"feed7", 11, 7520, 34, 36},    {"feed7", 12, 0, 0, 0},        {"feed7", 13, 7523, 62, 21},
        {"feed7", 14, 7527, 45, 21},    {"feed7", 15, 7525, 45, 21},
    };
    for (const Row &r : rows) {
        const LayerEntry *row = pic_LayerRow(r.group, r.index);
        ASSERT_NE(row, nullptr) << r.group << " " << r.index;
        // Both sides are made into a Layer so that a mismatch prints as (id, x, y).
        EXPECT_EQ((Layer{row->bitmapId, row->x, row->y}), (Layer{r.id, r.x, r.y})) << r.group << " " << r.index;
        EXPECT_EQ(row->zero, 0);
        // A row without a bitmap may have another source value; a row that draws must name source
        // 1 or 2.
        EXPECT_TRUE(row->bitmapId == 0 || row->source == 1 || row->source == 2);
    }
    // The sheet group has rows 0 and 1. Index 2 is a valid place in the shared table, where pages1
    // begins, so the lookup has to check the group's own count.
    EXPECT_EQ(pic_LayerRow("sheet", 2), nullptr) << "past the group's rows";
    EXPECT_EQ(pic_LayerRow("nothing", 0), nullptr);
}

TEST(PicLayerTable, GroupsKeepTheirRowCountsAndBitmapRanges)
{
    // The order of this list is the order of the table, because each group must start where the
    // one before it ended: sheet at 0, pages1 at 2, pages2 at 6, pages4to16 at 22. A group
    // inserted or resized therefore shifts the start of those after it.
    struct Group {
        const char *name;
        DWORD rows;
        INT low, high;  // the bitmaps the group draws from
        DWORD empty;    // rows without a layer, or -1 when any number may be
    } groups[] = {
        {"sheet", 2, 7000, 7001, 0},
        {"pages1", 4, 7002, 7005, 0},
        {"pages2", 16, 7006, 7021, 0},
        {"pages4to16", 96, 7022, 7117, 0},
        {"pages32", 8, 7118, 7125, 0},
        {"colour1", 4, 7126, 7129, 0},
        {"colourN", 40, 7130, 7169, 0},
        {"order32", 32, 7170, 7201, 0},
        {"duplex1", 16, 7202, 7377, 0},
        {"duplexN", 160, 7202, 7377, 0},
        {"duplexcolour1", 16, 7378, 7494, ~0u},
        {"duplexcolourN", 160, 7378, 7494, ~0u},
        {"binding", 8, 7495, 7502, 0},
        {"staples", 18, 7503, 7516, 0},
        {"punch", 24, 7517, 7528, 0},
        {"poster", 24, 7553, 7576, 0},
        {"postermarks", 6, 7577, 7582, 0},
        {"booklet446", 4, 7529, 7532, 0},
        {"booklet446and1328", 4, 7533, 7536, 0},
        {"bookletbase", 4, 7537, 7540, 0},
        {"bookletturn", 8, 7541, 7544, 4},
        {"bookletcolour", 8, 7545, 7552, 0},
        {"booklet1328", 4, 7533, 7536, 0},
        {"overlayturn", 8, 7706, 7713, 0},
        {"collation", 2, 7714, 7715, 0},
        {"banner", 18, 7723, 7739, 1},
        {"stamp", 8, 7716, 7722, 1},
        {"icon36", 2, 7740, 7741, 0},
        {"icon448", 8, 7742, 7749, 0},
        {"feed0", 8, 7583, 7588, 0},
        {"feed1", 256, 7589, 7668, 64},
        {"feed2", 8, 7585, 7672, 0},
        {"feed3", 256, 7673, 7688, 192},
        {"feed4", 256, 7591, 7704, ~0u},
        {"feed5", 1, 7705, 7705, 0},
        {"feed6", 12, 7504, 7506, 4},
        {"feed7", 16, 7518, 7527, 4},
    };
    DWORD total = 0;
    for (const Group &g : groups) {
        const LayerGroup *slice = pic_FindLayerGroup(g.name);
        ASSERT_NE(slice, nullptr) << g.name;
        EXPECT_EQ(slice->count, g.rows) << g.name;
        EXPECT_EQ(slice->first, total) << g.name << " follows the group before it";
        DWORD empty = 0;
        for (DWORD i = 0; i < slice->count; i++) {
            // Id 0 marks a combination that has no layer. Such a row is counted but not compared
            // with the range, where it would always fall below low.
            INT id = pic_LayerRows[slice->first + i].bitmapId;
            if (id == 0) {
                empty++;
                continue;
            }
            EXPECT_TRUE(id >= g.low && id <= g.high) << g.name << " row " << i << " draws " << id;
        }
        // Groups marked ~0u may have any number of empty rows, so only their size, start and
        // bitmap range are checked.
        if (g.empty != ~0u) {
            EXPECT_EQ(empty, g.empty) << g.name;
        }
        total += slice->count;
    }
    // The groups add up to the whole table, leaving no rows between or after them in this count.
    EXPECT_EQ(total, 1525u);
    // A group added to the table must be added to the list above as well, or this comparison
    // fails.
    EXPECT_EQ(static_cast<DWORD>(PIC_GROUP_COUNT), sizeof(groups) / sizeof(groups[0]));
}

TEST(PicLayoutPreview, LayersOfEachCase)
{
    // The layers are compared in order, and that order is the drawing order: sheet, pages and
    // colour first, the icons at the left last.
    struct Case {
        const char *what;
        LayoutState state;
        INT fax;
        PictureStatus status;
        // A group whose setting is outside its table only leaves out its own layer. With
        // PIC_BAD_ARGUMENT the rows of the other groups are still expected, whereas an unknown
        // layout kind gives no rows at all.
        std::vector<Layer> layers;
    };
    // Changes the defaults and then derives the sheet orientation again, so a case cannot hold a
    // combination the collected state would not have. With 2 pages a sheet in portrait, for
    // example, the orientation becomes 2 and the sheet row is 7001 instead of 7000.
    auto with = [](auto change) {
        LayoutState s = Defaults();
        change(s);
        return Sheet(s);
    };
    // Reading neighbouring cases against the first shows what one setting does. Duplex 2 adds
    // 7202, its colour layer 7378 and the binding 7495; in monochrome both 7126 and 7378 go. A
    // poster or a booklet replaces the sheet and page rows with its own, while 7706 and 7714
    // remain. Tiles of 1285 are 5 * 256 + 5, which no row covers.
    Case cases[] = {
        {"portrait, one page a sheet, in colour",
         Defaults(),
         0,
         PIC_OK,
         {{7000, 95, 15}, {7002, 99, 19}, {7126, 104, 24}, {7706, 2, 0}, {7714, 2, 32}}},
        {"portrait with 2 pages a sheet turns the sheet",
         with([](LayoutState &s) { s.pagesPerSheet = 2, s.pageOrder = 1; }),
         0,
         PIC_OK,
         {{7001, 87, 27}, {7006, 91, 31}, {7130, 96, 36}, {7706, 2, 0}, {7714, 2, 32}}},
        {"portrait with 4 pages a sheet keeps it",
         with([](LayoutState &s) { s.pagesPerSheet = 4, s.pageOrder = 3; }),
         0,
         PIC_OK,
         {{7000, 95, 15}, {7022, 99, 19}, {7138, 104, 24}, {7706, 2, 0}, {7714, 2, 32}}},
        {"page order 2 is not an order of 4 pages a sheet",
         with([](LayoutState &s) { s.pagesPerSheet = 4, s.pageOrder = 2; }),
         0,
         PIC_BAD_ARGUMENT,
         {{7000, 95, 15}, {7138, 104, 24}, {7706, 2, 0}, {7714, 2, 32}}},
        {"monochrome duplex draws no colour pages",
         with([](LayoutState &s) { s.colourMode = 1, s.duplex = 2; }),
         0,
         PIC_OK,
         {{7000, 95, 15}, {7002, 99, 19}, {7202, 103, 11}, {7495, 156, 7}, {7706, 2, 0}, {7714, 2, 32}}},
        {"colour duplex adds its colour pages",
         with([](LayoutState &s) { s.duplex = 2; }),
         0,
         PIC_OK,
         {{7000, 95, 15},
          {7002, 99, 19},
          {7126, 104, 24},
          {7202, 103, 11},
          {7378, 103, 11},
          {7495, 156, 7},
          {7706, 2, 0},
          {7714, 2, 32}}},
        {"staple 1",
         with([](LayoutState &s) { s.staplePosition = 1; }),
         0,
         PIC_OK,
         {{7000, 95, 15}, {7002, 99, 19}, {7126, 104, 24}, {7503, 97, 17}, {7706, 2, 0}, {7714, 2, 32}}},
        {"staple 10 draws staple 1 and the icon at 36, 0",
         with([](LayoutState &s) { s.staplePosition = 10; }),
         0,
         PIC_OK,
         {{7000, 95, 15}, {7002, 99, 19}, {7126, 104, 24}, {7503, 97, 17}, {7706, 2, 0}, {7714, 2, 32}, {7740, 36, 0}}},
        {"staple 12 is outside the staples' table",
         with([](LayoutState &s) { s.staplePosition = 12; }),
         0,
         PIC_BAD_ARGUMENT,
         {{7000, 95, 15}, {7002, 99, 19}, {7126, 104, 24}, {7706, 2, 0}, {7714, 2, 32}}},
        {"a fax model shows no collation, banner or 36, 32 icons",
         with([](LayoutState &s) { s.collate = 1, s.setting1313 = 1, s.setting448 = 1, s.bannerSheet = 1; }),
         1,
         PIC_OK,
         {{7000, 95, 15}, {7002, 99, 19}, {7126, 104, 24}, {7706, 2, 0}}},
        {"the same on another model",
         with([](LayoutState &s) { s.collate = 1, s.setting1313 = 1, s.setting448 = 1, s.bannerSheet = 1; }),
         0,
         PIC_OK,
         {{7000, 95, 15}, {7002, 99, 19}, {7126, 104, 24}, {7706, 2, 0}, {7715, 2, 32}, {7730, 2, 64}, {7742, 36, 32}}},
        {"3 x 3 poster tiles",
         with([](LayoutState &s) { s.layoutKind = 1, s.posterTiles = 771; }),
         0,
         PIC_OK,
         {{7567, 95, 15}, {7706, 2, 0}, {7714, 2, 32}}},
        {"poster tiles of 5 x 5 are not in the table",
         with([](LayoutState &s) { s.layoutKind = 1, s.posterTiles = 1285; }),
         0,
         PIC_BAD_ARGUMENT,
         {{7706, 2, 0}, {7714, 2, 32}}},
        {"a booklet bound left with both options",
         with([](LayoutState &s) { s.layoutKind = 2, s.setting446 = 1, s.setting1328 = 1, s.setting322 = 1; }),
         0,
         PIC_OK,
         {{7530, 95, 15},
          {7534, 140, 15},
          {7538, 95, 15},
          {7547, 104, 24},
          {7534, 99, 60},
          {7706, 2, 0},
          {7714, 2, 32}}},
        {"a monochrome booklet has no colour layer",
         with([](LayoutState &s) { s.layoutKind = 2, s.colourMode = 1; }),
         0,
         PIC_OK,
         {{7537, 95, 15}, {7706, 2, 0}, {7714, 2, 32}}},
        {"a monochrome poster takes the first half of its rows",
         with([](LayoutState &s) { s.layoutKind = 1, s.colourMode = 1, s.setting1285 = 1; }),
         0,
         PIC_OK,
         {{7553, 95, 15}, {7577, 95, 15}, {7706, 2, 0}, {7714, 2, 32}}},
        {"an unknown layout kind", with([](LayoutState &s) { s.layoutKind = 3; }), 0, PIC_SETTING_FAILED, {}},
    };
    for (const Case &c : cases) {
        // The selection is given no buffer size, so the array must have room for the largest
        // possible result.
        LayerEntry rows[PIC_MOST_LAYOUT_ROWS];
        // With -1 the helper Layers() returns nothing, so a count that was never set fails each
        // case that expects rows.
        INT count = -1;
        EXPECT_EQ(pic_SelectLayoutLayers(&c.state, c.fax, rows, &count), c.status) << c.what;
        EXPECT_EQ(Layers(rows, count), c.layers) << c.what;
    }
}

TEST(PicLayoutPreview, EveryGroupAtOnceFillsTheFifteenRows)
{
    // The layout kind stays 0 here, because a poster or a booklet would replace the sheet and page
    // groups instead of adding to them.
    LayoutState s = Defaults();
    s.pagesPerSheet = 32, s.pageOrder = 3, s.duplex = 2, s.staplePosition = 1, s.punchPosition = 1;
    s.collate = 1, s.setting1313 = 1, s.annotationItem = 1, s.setting1330 = 1, s.setting448 = 1;
    // The orientation is derived after the page count is set: 32 a sheet in portrait turns the
    // sheet.
    s = Sheet(s);
    LayerEntry rows[PIC_MOST_LAYOUT_ROWS];
    INT count = 0;
    EXPECT_EQ(pic_SelectLayoutLayers(&s, 0, rows, &count), PIC_OK);
    // This state fills the array to its last row. Another group that can appear along with these
    // needs a larger PIC_MOST_LAYOUT_ROWS, or its row would not fit.
    EXPECT_EQ(count, PIC_MOST_LAYOUT_ROWS);
    // The set drops repeated ids, so 15 entries mean that no group's layer was written twice in
    // place of another's.
    std::set<INT> ids;
    for (INT i = 0; i < count; i++)
        ids.insert(rows[i].bitmapId);
    EXPECT_EQ(ids.size(), 15u) << "each group gave its own row";
}

TEST(PicFeedPreview, LayersOfEachCase)
{
    // The states are filled by position, so the order of the fields in FeedState is part of this
    // table. The first and third cases differ only in 9 against 70: the rows with paper-specific
    // pictures disappear and two general ones, 7586 and 7670, are left. The last case repeats the
    // first with the punch turned on, which adds 7522 at the end.
    struct Case {
        const char *what;
        FeedState state;
        std::vector<Layer> layers;
    } cases[] = {
        {"A4 portrait with 328 at 1 and nothing else: rows 0, no F5",
         {1, 1, 9, 0, 0, 0, 0, 0, 0},
         {{7583, 32, 31}, {7589, 30, 20}, {7585, 27, 26}, {7591, 60, 40}}},
        {"large landscape paper with every extra",
         {2, 0, 8, 1, 1, 0, 1, 0, 1},
         {{7585, 32, 31},
          {7660, 24, 12},
          {7671, 27, 14},
          {7680, 20, 8},
          {7669, 60, 40},
          {7705, 52, 39},
          {7505, 30, 29},
          {7520, 34, 36}}},
        {"a paper without a group has no F1, F3 or F4 rows",
         {1, 1, 70, 0, 0, 0, 0, 0, 0},
         {{7586, 40, 19}, {7670, 35, 14}}},
        {"the punch unit of 5154 takes H = 2",
         {1, 1, 9, 0, 1, 0, 0, 1, 0},
         {{7583, 32, 31}, {7589, 30, 20}, {7585, 27, 26}, {7591, 60, 40}, {7522, 30, 36}}},
    };
    for (const Case &c : cases) {
        LayerEntry rows[PIC_MOST_FEED_ROWS];
        // As with the layout rows, -1 makes a count that was not set show up as a missing list.
        INT count = -1;
        EXPECT_EQ(pic_SelectFeedLayers(&c.state, rows, &count), PIC_OK) << c.what;
        EXPECT_EQ(Layers(rows, count), c.layers) << c.what;
    }
}

class PicPreviewPage : public pictests::PicPage {};

TEST_F(PicPreviewPage, SettingsThePageHidesOrDisablesKeepTheirDefaults)
{
    // Each of these values differs from the setting's default, so a default in the collected state
    // below can only mean that the stored value was passed over.
    Set({{ITEM_DM_DUPLEX, 2},
         {ITEM_STAPLE, 3},
         {ITEM_PUNCH, 2},
         {ITEM_COLOR_MODE, 1},
         {ITEM_DM_ORIENTATION, 2},
         {ITEM_DM_COLLATE, 1},
         {ITEM_PAGES_PER_SHEET, 4}});
    LayoutState state;
    // The collector returns 0 when it has filled the state. It takes the page as well as the
    // document, since what the page shows decides which values count.
    ASSERT_EQ(pic_CollectLayoutState(document_, page_, &state), 0);
    EXPECT_EQ(state.duplex, 2);
    EXPECT_EQ(state.staplePosition, 3);
    EXPECT_EQ(state.collate, 1);
    // The colour sample's model offers no pages per sheet: one page a sheet.
    EXPECT_EQ(state.pagesPerSheet, 1) << "a choice the model does not offer";
    EXPECT_EQ(state.sheetOrientation, 2) << "landscape with one page a sheet";

    // The stored settings are not touched; only the policy changes between the two collections.
    // The punch is left out on purpose, so that one finishing option still shows its value next to
    // the disabled staple.
    Policy({{ITEM_DM_DUPLEX, POLICY_HIDE},
            {ITEM_STAPLE, POLICY_DIMOUT},
            {ITEM_COLOR_MODE, POLICY_HIDE},
            {ITEM_DM_COLLATE, POLICY_HIDE},
            {ITEM_BANNER_PLACE, POLICY_HIDE}});
    // The same state is filled a second time, so the defaults below must be written over the
    // values of the first round.
    ASSERT_EQ(pic_CollectLayoutState(document_, page_, &state), 0);
    EXPECT_EQ(state.duplex, 1) << "hidden: its default";
    EXPECT_EQ(state.staplePosition, 0) << "disabled: its default";
    EXPECT_EQ(state.punchPosition, 2) << "shown: its value";
    EXPECT_EQ(state.colourMode, 1) << "the colour mode counts even hidden";
    EXPECT_EQ(state.collate, 0);
    EXPECT_EQ(state.setting458, 2) << "hidden: a default other than 0";

    // A missing document or page window is refused with 2.
    EXPECT_EQ(pic_CollectLayoutState(nullptr, page_, &state), 2);
    EXPECT_EQ(pic_CollectLayoutState(document_, nullptr, &state), 2);
    // The pointer starts non-null to show that a refused call still clears it, which lets a caller
    // pass it to pic_FreeLayers whatever the status was.
    PictureLayer *layers = reinterpret_cast<PictureLayer *>(1);
    EXPECT_EQ(pic_ComposeLayoutPreview(nullptr, nullptr, nullptr, 1186, document_, &layers, nullptr), PIC_BAD_ARGUMENT);
    EXPECT_EQ(layers, nullptr);
}

TEST_F(PicPreviewPage, TheFeedStateReadsTheDeviceBlockForThePunchUnit)
{
    Set({{ITEM_DM_PAPER_SIZE, 9}, {ITEM_DM_ORIENTATION, 1}, {ITEM_PER_PAGE_SECOND, 1}});
    // The punch unit is a device setting, so it is written to the device block; the call before it
    // writes to the document block.
    Set({{ITEM_PUNCH_UNIT, 1}}, true);
    FeedState state;
    ASSERT_EQ(pic_CollectFeedState(document_, device_, &state), PIC_OK);
    EXPECT_EQ(state.paperSize, 9);
    EXPECT_EQ(state.setting5154, 1);
    // Without the device block the punch unit cannot be read, and this fails the collection rather
    // than counting as unit 0.
    EXPECT_EQ(pic_CollectFeedState(document_, nullptr, &state), PIC_SETTING_FAILED);
}

TEST_F(PicPreviewPage, PositionIconsByTheirSettings)
{
    // What first and second mean depends on the control: binding edge and page turning for 1199
    // and 1205, gutter and booklet binding for 1508 and 1531. The same pair gives different icons:
    // gutter on with binding 0 is 804 for 1508 but 808 for 1531.
    struct Case {
        INT control;
        INT first, second;  // 267 and 437, or 1291 and 322
        INT icon;
    } cases[] = {
        {1199, 0, 0, 358}, {1199, 0, 2, 1000}, {1199, 3, 3, 999}, {1199, 7, 1, 360}, {1199, 8, 2, 996},
        {1199, 6, 0, 362}, {1199, 9, 0, 0},    {1205, 0, 1, 368}, {1205, 1, 2, 364}, {1205, 4, 3, 372},
        {1205, 5, 0, 367}, {1508, 1, 1, 803},  {1531, 1, 1, 802}, {1508, 1, 0, 804}, {1531, 1, 0, 808},
        {1508, 0, 1, 805}, {1531, 0, 1, 801},  {1508, 0, 0, 806}, {1531, 0, 0, 807},
    };
    for (const Case &c : cases) {
        // Only the two settings this control reads are written; the other pair keeps whatever an
        // earlier case left, which must not change the result.
        if (c.control == 1199 || c.control == 1205)
            Set({{ITEM_BINDING_EDGE, c.first}, {ITEM_TURN_PAGES, c.second}});
        else
            Set({{ITEM_BOOKLET_GUTTER_ON, c.first}, {ITEM_BOOKLET_BINDING, c.second}});
        INT icon = -1;
        // The status is PIC_OK even for binding edge 9, whose icon is 0: a value without an icon
        // is not an error, unlike an unknown control or a missing document.
        EXPECT_EQ(pic_PositionIconId(c.control, document_, &icon), PIC_OK) << c.control;
        EXPECT_EQ(icon, c.icon) << c.control << " " << c.first << " " << c.second;
    }
    INT icon = 0;
    // 1186 has no position icon, so both the lookup and the call that sets the icons refuse it.
    EXPECT_EQ(pic_PositionIconId(1186, document_, &icon), PIC_BAD_ARGUMENT);
    EXPECT_EQ(pic_PositionIconId(1199, nullptr, &icon), PIC_SETTING_FAILED);
    EXPECT_EQ(pic_SetPositionIcons(nullptr, page_, document_, 1186), PIC_BAD_ARGUMENT);
}

}  // namespace

namespace {

// A resource module holding only bitmap 373, an 8-bit sample of colours
// entries (entry i: red i, green 255 - i, blue i / 2), loaded as data.
HMODULE SampleModule(DWORD colours)
{
    // The eight pixels use entries 0 to 7, one each. The colours are packed as 0xRRGGBB: entry 100
    // has red 100, green 155 and blue 50, so each entry is distinct and none is grey.
    brtest::DibBytes dib = brtest::MakeDib(
        4, 2, 8, [](int x, int y) { return static_cast<DWORD>(x + 4 * y); }, colours,
        [](DWORD i) { return (i << 16) | ((255 - i) << 8) | (i / 2); });
    // Resource type 2 is RT_BITMAP, and the bitmap is stored under the id the sample loader asks
    // for.
    brtest::Bytes file = brtest::ResourceFile({{2, PIC_BITMAP_COLOUR_SAMPLE, 0, dib}});
    EXPECT_TRUE(brtest::WriteDriverFile("sample373.zrs", std::string(file.begin(), file.end())));
    std::u16string path = std::u16string(brtest::kDriverDirectory) + u"sample373.zrs";
    // Loading as a data file makes the resources available without running any code from the file.
    // The caller owns the handle, which TearDown releases.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

class PicColourSample : public pictests::PicPage {
protected:
    // The sample's colour table after one paint, and the paint's status.
    PictureStatus Paint(std::vector<RGBQUAD> *table)
    {
        // Both outputs start null because the clean-up below runs after a failed paint too.
        PictureLayer *layers = nullptr;
        HPALETTE palette = nullptr;
        PictureStatus status = pic_DrawColorSample(module_, page_, page_, 1282, document_, &layers, &palette);
        if (status == PIC_OK) {
            // A successful paint gives exactly one layer: a bitmap in the first entry and the null
            // bitmap that ends the list in the second.
            EXPECT_NE(layers, nullptr);
            EXPECT_NE(layers[0].bitmap, nullptr);
            EXPECT_EQ(layers[1].bitmap, nullptr);
            const ColorSampleRecord *sample = Sheet()->colorSample;
            // The table belongs to the sheet's record and is rewritten by painting, so it is
            // copied out for comparison. 256 entries are read, which a smaller sample does not
            // have; the 64-colour one fails its paint and never gets here.
            table->assign(sample->header->bmiColors, sample->header->bmiColors + 256);
        }
        // The layers and the palette belong to the caller after each paint, while the loaded
        // sample stays with the sheet for the next one.
        pic_FreeLayers(layers);
        if (palette)
            DeleteObject(palette);
        return status;
    }
    // Repeats the formula SampleModule() used, so true means the entry still has its original
    // colour.
    static bool Same(const RGBQUAD &q, DWORD i)
    {
        return q.rgbRed == i && q.rgbGreen == 255 - i && q.rgbBlue == i / 2;
    }
    void TearDown() override
    {
        // The sample hangs on the page's sheet, so it is freed while the page still exists; the
        // base class takes its turn last.
        pic_FreeColorSample(page_);
        if (module_)
            FreeLibrary(module_);
        PicPage::TearDown();
    }
    HMODULE module_ = nullptr;
};

TEST_F(PicColourSample, ChannelRangesRecolourOnlyTheirEntriesAndPaintsDoNotPileUp)
{
    module_ = SampleModule(256);
    ASSERT_NE(module_, nullptr);
    // Detailed adjustment: only the third set (entries 2 to 97) is changed.
    Set({{ITEM_IMAGE_ADJUST_DETAILED, 1}, {ITEM_COLOR_MODE, 0}, {ITEM_BRIGHTNESS + 3, 40}});
    // The sample is loaded once and painted twice, so both paints start from the same record.
    ASSERT_EQ(pic_LoadColorSample(module_, page_), PIC_OK);
    std::vector<RGBQUAD> first, second;
    ASSERT_EQ(Paint(&first), PIC_OK);
    // If a paint adjusted the already adjusted colours, the brightness of 40 would be applied
    // twice here and the two tables would differ.
    ASSERT_EQ(Paint(&second), PIC_OK);
    for (DWORD i = 0; i < 256; i++) {
        // The third set covers 96 entries. Entries 1 and 98 are the nearest that must keep their
        // colour, so a range off by one at either end is caught.
        bool changed = i >= 2 && i <= 97;
        EXPECT_EQ(!Same(first[i], i), changed) << "entry " << i;
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(RGBQUAD)), 0) << "a second paint, entry " << i;
    }
}

TEST_F(PicColourSample, MonochromeTurnsTheSampleGreyAndEntries0And1Stay)
{
    module_ = SampleModule(256);
    ASSERT_NE(module_, nullptr);
    // Detailed adjustment is off, so the result comes from the colour mode and not from one of the
    // channel sets.
    Set({{ITEM_IMAGE_ADJUST_DETAILED, 0}, {ITEM_COLOR_MODE, 1}});
    ASSERT_EQ(pic_LoadColorSample(module_, page_), PIC_OK);
    std::vector<RGBQUAD> table;
    ASSERT_EQ(Paint(&table), PIC_OK);
    for (DWORD i = 0; i < 256; i++) {
        // An untouched entry cannot pass as grey by chance: red i equals green 255 - i only at
        // 127.5, which is not an entry.
        bool grey = table[i].rgbRed == table[i].rgbGreen && table[i].rgbGreen == table[i].rgbBlue;
        // Only 2 to 127 are rewritten. The entries from 128 up keep their colours, just as 0 and 1
        // do.
        if (i >= 2 && i <= 127)
            EXPECT_TRUE(grey) << "entry " << i;
        else
            EXPECT_TRUE(Same(table[i], i)) << "entry " << i;
    }
}

TEST_F(PicColourSample, ASampleOfFewerThan128ColoursIsNotRewritten)
{
    module_ = SampleModule(64);
    ASSERT_NE(module_, nullptr);
    // Loading accepts a sample of 64 entries; the refusal comes only when it is painted.
    ASSERT_EQ(pic_LoadColorSample(module_, page_), PIC_OK);
    std::vector<RGBQUAD> table;
    EXPECT_EQ(Paint(&table), PIC_NO_RESOURCE);
    const ColorSampleRecord *sample = Sheet()->colorSample;
    ASSERT_NE(sample, nullptr);
    // The header size counts just the entries that exist: 40 bytes of header plus 64 * 4 of table,
    // 296 in all.
    EXPECT_EQ(sample->headerSize, sizeof(BITMAPINFOHEADER) + 64 * sizeof(RGBQUAD));
    // The refused paint must not have changed part of the table first. The loop stops at 64, where
    // the table ends.
    for (DWORD i = 0; i < 64; i++)
        EXPECT_TRUE(Same(sample->header->bmiColors[i], i)) << "entry " << i;
    // Freeing also clears the sheet's pointer. TearDown calls it again, so a second call with
    // nothing loaded has to be harmless.
    pic_FreeColorSample(page_);
    EXPECT_EQ(Sheet()->colorSample, nullptr);
    // A paint with no sample loaded gives the same status as one with too few colours, so a caller
    // cannot tell the two apart by it.
    EXPECT_EQ(Paint(&table), PIC_NO_RESOURCE) << "no sample loaded";
    EXPECT_EQ(pic_LoadColorSample(nullptr, nullptr), PIC_BAD_ARGUMENT);
}

}  // namespace
