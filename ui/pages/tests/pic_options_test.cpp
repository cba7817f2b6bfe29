// Option pictures: the icon each provider gives an option value under the
// orientation, layout and punch settings, and the controls whose entries are
// drawn taller for them.
#include "pic_preview_testing.h"

#include <cstring>

namespace {

// The option icon providers share this signature: control id, option entry, document and device
// settings in, icon id out, with 0 for no picture. One table can therefore drive them all, each
// case naming its provider next to the settings and the icon it expects.
typedef INT (*Provider)(DWORD, const OptionEntry *, DocumentSettings *, DeviceSettings *);

// Only the value is filled in; the zeroed rest means no other field can influence the icon. The
// value is held in 16 bits, so larger numbers would be cut.
OptionEntry Entry(INT value)
{
    OptionEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.value.raw = static_cast<WORD>(value);
    return entry;
}

class PicOptions : public pictests::PicPage {};

TEST_F(PicOptions, IconsOfEachValue)
{
    // Tile counts are packed one per byte: 771 is 3 * 256 + 3, so 3 x 3, while 770 is 3 * 256 + 2
    // and has no icon. An expected 0 stands for a value that draws nothing.
    struct Case {
        const char *what;
        Provider provider;
        INT orientation, pages, layoutKind;
        INT value, icon;
    } cases[] = {
        {"portrait with 2 a sheet takes the landscape duplex column", pic_DuplexIcon, 1, 2, 0, 1, 2405},
        {"portrait with 4 a sheet keeps portrait", pic_DuplexIcon, 1, 4, 0, 2, 2355},
        {"landscape with 8 a sheet turns to portrait", pic_DuplexIcon, 2, 8, 0, 3, 2356},
        {"landscape with 1 a sheet", pic_DuplexIcon, 2, 1, 0, 3, 2407},
        {"a booklet keeps the document's orientation", pic_DuplexIcon, 1, 2, 2, 1, 2354},
        {"a duplex value outside the table", pic_DuplexIcon, 1, 1, 0, 4, 0},
        {"one page a sheet is one icon", pic_PagesPerSheetIcon, 2, 1, 0, 1, 2357},
        {"16 a sheet, landscape", pic_PagesPerSheetIcon, 2, 1, 0, 16, 2365},
        {"32 a sheet, portrait", pic_PagesPerSheetIcon, 1, 1, 0, 32, 2366},
        {"page order 0 draws nothing", pic_PageOrderIcon, 1, 1, 0, 0, 0},
        {"page order 1 landscape", pic_PageOrderIcon, 2, 1, 0, 1, 2371},
        {"page order 2 portrait", pic_PageOrderIcon, 1, 1, 0, 2, 2368},
        {"page order 6 in both", pic_PageOrderIcon, 2, 1, 0, 6, 2372},
        {"monochrome", pic_ColourModeIcon, 2, 1, 0, 1, 2377},
        {"3 x 3 tiles", pic_PosterIcon, 1, 1, 0, 771, 2380},
        {"tiles outside the table", pic_PosterIcon, 1, 1, 0, 770, 0},
        {"engine mode 5", pic_Setting291Icon, 1, 1, 0, 5, 2403},
        {"engine mode 1 is not in the table", pic_Setting291Icon, 1, 1, 0, 1, 0},
        {"staple 9 portrait", pic_StapleIcon, 1, 1, 0, 9, 2392},
        {"staple 11 landscape", pic_StapleIcon, 2, 1, 0, 11, 2423},
        {"staple 4 in both", pic_StapleIcon, 2, 1, 0, 4, 2384},
        {"setting 448 at 4", pic_Setting448Icon, 1, 1, 0, 4, 2397},
        {"punch 5 portrait", pic_PunchIcon, 1, 1, 0, 5, 2421},
        {"punch 5 landscape", pic_PunchIcon, 2, 1, 0, 5, 2422},
    };
    for (const Case &c : cases) {
        // All three settings are written for each case, so a case never inherits the orientation,
        // page count or layout of the one before it.
        Set({{ITEM_DM_ORIENTATION, c.orientation}, {ITEM_PAGES_PER_SHEET, c.pages}, {ITEM_LAYOUT_KIND, c.layoutKind}});
        OptionEntry entry = Entry(c.value);
        EXPECT_EQ(c.provider(1012, &entry, document_, device_), c.icon) << c.what;
        // The entry and both settings blocks are required: with one of them null the answer is 0,
        // even for a provider whose icon does not vary with orientation.
        EXPECT_EQ(c.provider(1012, nullptr, document_, device_), 0) << c.what;
        EXPECT_EQ(c.provider(1012, &entry, nullptr, device_), 0) << c.what;
        EXPECT_EQ(c.provider(1012, &entry, document_, nullptr), 0) << c.what;
    }
}

TEST_F(PicOptions, PunchColumnsBy5154And445)
{
    // Unit 1 decides alone: with holes 0 or 1 it gives the column starting 2408, 2413. With unit
    // 0, holes 1 and 2 share the column with 2417 to 2420, and holes 0 falls back to 2409 to 2412.
    // Value 0 is 2408 throughout.
    struct Case {
        INT unit, holes;
        INT icons[5];  // values 0 to 4
    } cases[] = {
        {0, 0, {2408, 2409, 2410, 2411, 2412}}, {1, 0, {2408, 2413, 2414, 2415, 2416}},
        {1, 1, {2408, 2413, 2414, 2415, 2416}}, {0, 1, {2408, 2417, 2418, 2419, 2420}},
        {0, 2, {2408, 2417, 2418, 2419, 2420}}, {2, 0, {2408, 2409, 2410, 2411, 2412}},
    };
    for (const Case &c : cases) {
        // The holes setting is in the document block and the unit in the device block, hence two
        // calls with different targets.
        Set({{ITEM_PUNCH_HOLES, c.holes}});
        Set({{ITEM_PUNCH_UNIT, c.unit}}, true);
        for (INT value = 0; value < 5; value++) {
            OptionEntry entry = Entry(value);
            EXPECT_EQ(pic_PunchIcon(0, &entry, document_, device_), c.icons[value])
                << "5154 = " << c.unit << ", 445 = " << c.holes << ", value " << value;
        }
        // Value 5 is skipped here because its icon depends on the orientation; 6 is the first
        // value past the table.
        OptionEntry outside = Entry(6);
        EXPECT_EQ(pic_PunchIcon(0, &outside, document_, device_), 0);
    }
}

TEST(PicOptionControls, TenControlsDrawTallerEntries)
{
    // The ids are matched exactly, not as a range: 1011, 1013 and 1226 sit right beside listed ids
    // and must still be refused below.
    for (INT id : {1012, 1351, 1007, 1615, 1476, 1018, 1019, 1020, 1079, 1225})
        EXPECT_EQ(pic_HasOptionPicture(id), 1) << id;
    for (INT id : {0, 1011, 1013, 1187, 1226, -1})
        EXPECT_EQ(pic_HasOptionPicture(id), 0) << id;
}

}  // namespace
