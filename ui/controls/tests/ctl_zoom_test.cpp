// Printable sizes of papers, the zoom from the document's paper to the output
// paper with the binding margin and poster tiles, and the zoom the summary
// line shows.
#include "controls/ctl_helpers.h"

#include "engine/tests/pge_sheet_testing.h"

namespace {

using namespace sheettest;

// Checks the zoom calculation from the bottom up: the printable size of one paper, the percentage
// between two papers, and the percentage chosen for the current settings. The fixture opens a
// model with three ordinary papers, one with a printable size of zero and one user paper. Each
// case stores its settings with Set, calls the function and compares both the result and the
// outputs, which start at values that show whether they were written.
const WORD kA3 = 8, kA4 = 9, kA5 = 11;
const WORD kNoPrintable = 70;  // a damaged paper record: printable size 0 x 0
const WORD kMissing = 99;      // no paper record
const WORD kUserPaper = 262;   // user paper slot 0
// Holds the same-as-paper code, so the case that uses it as output expects 100.
const WORD kNotTheSame = PAPER_CODE_SAME_AS_PAPER;

// A paper of the model: size, printable area and margins in 0.1 mm.
void AddPaper(MbdModel &m, WORD id, const char *name, WORD w, WORD h, WORD pw, WORD ph, WORD maxW, WORD maxH,
              WORD left, WORD top, WORD right, WORD bottom)
{
    // Three size records per paper, at three times the id and the two ids after it; p.sizeIds must
    // list them in the order size, printable, margins.
    WORD base = (WORD)(id * 3);
    MbdSize size, printable, margins;
    size.first[0] = w;
    size.first[1] = h;
    size.second[0] = w;
    size.second[1] = h;
    // The first pair is the smallest printable size and the second the largest. They differ only
    // for the user paper, whose result is held between them.
    printable.first[0] = pw;
    printable.first[1] = ph;
    printable.second[0] = maxW;
    printable.second[1] = maxH;
    margins.first[0] = left;
    margins.first[1] = top;
    margins.second[0] = right;
    margins.second[1] = bottom;
    mbd_Add(m, DDD_T_SIZE, base, size);
    mbd_Add(m, DDD_T_SIZE, (WORD)(base + 1), printable);
    mbd_Add(m, DDD_T_SIZE, (WORD)(base + 2), margins);
    MbdPaper p;
    p.name = mbd_Text(name);
    p.sizeIds[0] = base;
    p.sizeIds[1] = (WORD)(base + 1);
    p.sizeIds[2] = (WORD)(base + 2);
    mbd_Add(m, DDD_T_PAPER, id, p);
}

class CtlZoom : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        MbdModel m = BaseModel();
        AddPaper(m, kA4, "A4", 2100, 2970, 2016, 2886, 2016, 2886, 42, 42, 42, 42);
        AddPaper(m, kA5, "A5", 1480, 2100, 1396, 2016, 1396, 2016, 42, 42, 42, 42);
        AddPaper(m, kA3, "A3", 2970, 4200, 2886, 4116, 2886, 4116, 42, 42, 42, 42);
        AddPaper(m, kNoPrintable, "Damaged", 2100, 2970, 0, 0, 0, 0, 0, 0, 0, 0);
        AddPaper(m, kUserPaper, "User", 1000, 1000, 100, 100, 3000, 4000, 50, 60, 70, 80);
        OpenModel(m);
    }
    // The paper record of an id (ddd_ReleaseRecord).
    void *Paper(WORD id)
    {
        void *record = nullptr;
        ddd_LoadRecord(DDD_BRIEF, sheet_.model->mainFile, sheet_.model->linkedFile, DDD_T_PAPER, id, 0, &record);
        return record;
    }
};

TEST_F(CtlZoom, PrintableSizesOfModelAndUserPapers)
{
    struct Case {
        WORD paper;
        INT userWidth, userHeight;  // of user paper slot 0
        DWORD result;
        WORD width, height;
    };
    // The user paper has margins of 50 and 70 across, 60 and 80 down. 1200 x 1500 therefore gives
    // 1080 x 1360. 5000 x 9000 would give 4880 x 8860 and is held to 3000 x 4000. 150 x 100 would
    // give 30 x -40 and is raised to 100 x 100.
    const Case cases[] = {
        {kA4, 0, 0, 1, 2016, 2886},             // a model paper: its smallest printable size
        {kA5, 5000, 5000, 1, 1396, 2016},       // the user sizes do not matter to it
        {kUserPaper, 1200, 1500, 1, 1080, 1360},  // less the margins
        {kUserPaper, 5000, 9000, 1, 3000, 4000},  // held to the largest printable size
        {kUserPaper, 150, 100, 1, 100, 100},      // raised to the smallest, never below 0
        {kNoPrintable, 0, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        Set(ITEM_USER_PAPER_WIDTH, c.userWidth);
        Set(ITEM_USER_PAPER_HEIGHT, c.userHeight);
        void *record = Paper(c.paper);
        ASSERT_NE(record, nullptr) << c.paper;
        // Starting at 1 proves that the 0 x 0 of the damaged paper is really written.
        WORD w = 1, h = 1;
        EXPECT_EQ(ctl_GetPrintableSize(Document(), Device(), record, c.paper, ITEM_TYPE_SHORT, &w, &h), c.result);
        EXPECT_EQ(w, c.width) << c.paper << " " << c.userWidth;
        EXPECT_EQ(h, c.height) << c.paper << " " << c.userHeight;
        ddd_ReleaseRecord(record);
    }
    WORD w = 0, h = 0;
    EXPECT_EQ(ctl_GetPrintableSize(Document(), Device(), nullptr, kA4, ITEM_TYPE_SHORT, &w, &h), 0u);
}

TEST_F(CtlZoom, ZoomFromPaperToOutputPaper)
{
    struct Case {
        const char *what;
        WORD source, output;
        // In this table edge 1 is left, 7 right, 4 top and 6 bottom, and layout 1 is the poster.
        // The high byte of tiles counts across and the low byte down; the smaller count sets the
        // zoom, so 0x0302 gives 200.
        INT edgeToEdge, edge, marginOn, margin, layout, tiles;
        DWORD result;
        INT percent;
    };
    // The smaller ratio of output to source is rounded to the nearest percent: A4 on A3 is 142.6%
    // down, so 143. A binding margin costs only what exceeds the paper's own margin: 100 less 42
    // takes 58 off, so 1958/2016 gives 97. Edge to edge the whole 100 comes off the full width,
    // and 2000/2100 gives 95.
    const Case cases[] = {
        {"same paper", kA4, kA4, 0, 0, 0, 0, 0, 0, 1, 100},
        {"poster of 2 by 2", kA4, kA4, 0, 0, 0, 0, 1, 0x0202, 1, 200},
        {"poster of 2 across, 1 down", kA4, kA4, 0, 0, 0, 0, 1, 0x0201, 1, 100},
        {"poster of 3 across, 2 down", kA4, kA4, 0, 0, 0, 0, 1, 0x0302, 1, 200},
        {"tiles only with the poster layout", kA4, kA4, 0, 0, 0, 0, 2, 0x0303, 1, 100},
        {"A4 on A5", kA4, kA5, 0, 0, 0, 0, 0, 0, 1, 69},
        {"A4 on A3", kA4, kA3, 0, 0, 0, 0, 0, 0, 1, 143},
        {"edge to edge: the full sizes", kA4, kA5, 1, 0, 0, 0, 0, 0, 1, 70},
        {"binding margin at the left", kA4, kA4, 0, 1, 1, 100, 0, 0, 1, 97},
        {"binding margin at the right", kA4, kA4, 0, 7, 1, 100, 0, 0, 1, 97},
        {"binding margin at the top", kA4, kA4, 0, 4, 1, 100, 0, 0, 1, 98},
        {"binding margin at the bottom", kA4, kA4, 0, 6, 1, 100, 0, 0, 1, 98},
        {"binding margin within the paper's margin", kA4, kA4, 0, 1, 1, 30, 0, 0, 1, 100},
        {"binding margin without an edge", kA4, kA4, 0, 0, 1, 100, 0, 0, 1, 100},
        {"binding margin off", kA4, kA4, 0, 1, 0, 100, 0, 0, 1, 100},
        {"edge to edge with a binding margin", kA4, kA4, 1, 1, 1, 100, 0, 0, 1, 95},
        {"a source of no printable size", kNoPrintable, kA4, 0, 0, 0, 0, 0, 0, 0, -1},
        {"an output of no printable size", kA4, kNoPrintable, 0, 0, 0, 0, 0, 0, 1, 0},
        {"a paper without record", kMissing, kA4, 0, 0, 0, 0, 0, 0, 0, -1},
        {"an output without record", kA4, kMissing, 0, 0, 0, 0, 0, 0, 0, -1},
    };
    for (const Case &c : cases) {
        // Settings last from one case to the next, so every case writes all six.
        Set(ITEM_EDGE_TO_EDGE, c.edgeToEdge);
        Set(ITEM_BINDING_EDGE, c.edge);
        Set(ITEM_SCALING_SHRINKS_GUTTER, c.marginOn);
        Set(ITEM_BINDING_MARGIN, c.margin);
        Set(ITEM_LAYOUT_KIND, c.layout);
        Set(ITEM_POSTER_TILES, c.tiles);
        // A refused call leaves the -1 in place, which tells it apart from an output paper of no
        // printable size, where the call succeeds with 0.
        INT percent = -1;
        EXPECT_EQ(ctl_ComputeZoomPercent(sheet_.model, Document(), Device(), c.source, c.output, ITEM_TYPE_SHORT,
                                         &percent),
                  c.result)
            << c.what;
        EXPECT_EQ(percent, c.percent) << c.what;
    }
}

TEST_F(CtlZoom, TheShownZoomIsTheScalingThePaperItselfOrTheComputedOne)
{
    struct Case {
        INT scalingOn, scaling, paper, output;
        DWORD result;
        INT percent;
    };
    // With scaling on, the setting is returned as it is, 150, although A4 on A5 alone would give
    // 69. With scaling off, the 150 is ignored.
    const Case cases[] = {
        {1, 150, kA4, kA5, 1, 150},  // the scaling applies
        {0, 150, kA4, kNotTheSame, 1, 100},
        {0, 150, kA4, kA5, 1, 69},
        {0, 150, kNoPrintable, kA5, 0, -1},
    };
    // One context serves all cases, because the settings are read anew at each call.
    MessageContext context = Context();
    for (const Case &c : cases) {
        Set(ITEM_SCALING_ON, c.scalingOn);
        Set(ITEM_SCALING, c.scaling);
        Set(ITEM_DM_PAPER_SIZE, c.paper);
        Set(ITEM_OUTPUT_PAPER, c.output);
        INT percent = -1;
        EXPECT_EQ(ctl_GetZoomPercent(&context, &percent), c.result) << c.paper << "/" << c.output;
        EXPECT_EQ(percent, c.percent) << c.paper << "/" << c.output;
    }
    INT percent = 0;
    EXPECT_EQ(ctl_GetZoomPercent(nullptr, &percent), 0u);
}

}  // namespace
