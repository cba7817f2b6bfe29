// The page-description library stand-in: its exports, the call log and its
// text form, the block and order checks, scripted faults and the drawing.
#include "windows.h"
#include "winspool.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include "driver_install.h"
#include "root_fixture.h"
#include "utf16.h"

#include "krl_calls.h"
#include "krpdl_testing.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace {

using brtest::W;
using krltest::InitLine;
using krltest::KrpdlRenderTest;
using krltest::KrpdlTest;
using krltest::ReadPbm;
using krltest::Sheet;
using krltest::StartPageLine;

TEST_F(KrpdlTest, EveryEntryPointResolvesAndTheVariantLacksOne)
{
    for (DWORD i = 0; i < PDL_ENTRY_COUNT; ++i)
        EXPECT_NE(table_.entries[i], nullptr) << pdl_EntryName(i);
    FreeLibrary(table_.module);
    table_.module = nullptr;
    ASSERT_TRUE(Load("variants/krpdl_nomem.dll", "krpdl_nomem.dll"));
    for (DWORD i = 0; i < PDL_ENTRY_COUNT; ++i)
        EXPECT_EQ(table_.entries[i] == nullptr, i == PDL_INDEX_GetMemSize) << pdl_EntryName(i);
}

// Every call the stand-in takes is logged in the form it was given, so the
// log reads back as the same calls.
TEST_F(KrpdlTest, EveryCallIsLoggedAsItWasGiven)
{
    std::vector<std::string> calls = {
        InitLine("TEST"),
        "KR_StartJob 2",
        "KR_SetRasterSmoothingMode 2 0",
        "KR_SendJobHeader \"\\x1b%-12345X@PJL JOB\\r\\n\"",
        "KR_SetPatternResolution 300",
        StartPageLine(64, 48),
        "KR_SetColorParameter {zero=0 options=[4097 4097 4097] whitegamma=[0 0 0 0 0 0] w52=1 output=4 w56=[0 0 0] "
        "w68=[77 0 0 0 77 0 0 0 77 0 0 0] balance=[0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
        "0 0 0 0 0 0 0 0 0 0 0 0 -3 2 0 0]}",
        "KR_SetAxis 1 0 0 1 0.5 -0.25",
        "KR_InitClip",
        "KR_SetRectangleClip 1 (0,0) (64,48)",
        "KR_SetLineWidth 1.5",
        "KR_SetLineCap 2",
        "KR_SetLineJoin 1",
        "KR_SetMiterLimit 10",
        "KR_SetLineType 6 0 2 [3 1]",
        "KR_SetLineType 0 0 0 null",
        "KR_AdjustStroke 1",
        "KR_SetFillMode 2",
        "KR_SetDrawMode 3",
        "KR_SetRopMode 2 136",
        "KR_SetRopMode 1 13",
        "KR_SetSolidColor 3 3 <80>",
        "KR_SetSolidColor 1 4 <ff0000>",
        "KR_SetHatchPattern (0,0) 2 3 3 0 <ff> <00> 1 4",
        "KR_SetMaskPattern (1,2) 2 3 1 <ff> 8 2 <aa55> 3 <00> 0",
        "KR_SetRasterPattern (0,0) 2 3 8 2 2 1 4 <00ff00ff>",
        "KR_SetGraphicsMode 1 0",
        "KR_SetSolidColor 3 3 <ff>",
        "KR_InitPath",
        "KR_MovePoint 1 1",
        "KR_AddLinePath 2 [10 1 10 10]",
        "KR_AddBezierPath 1 [12 12 14 14 16 10]",
        "KR_ClosePath",
        "KR_AddRectanglePath 20 20",
        "KR_AddEllipseArcPath 30 20 5 4 0 90",
        "KR_AddEllipseChordPath 30 20 5 4 90 180",
        "KR_AddEllipsePiePath 30 20 5 4 180 270",
        "KR_AddRoundRectanglePath 40 2 60 20 3 3",
        "KR_DrawPath",
        "KR_DrawLine 2 [0 40 63 40]",
        "KR_DrawRectangle 2 2 8 8 1",
        "KR_DrawCircleArc 20 30 5 0 360",
        "KR_DrawEllipseArc 20 30 5 3 0 180",
        "KR_DrawEllipseChord 20 30 5 3 0 180",
        "KR_DrawCirclePie 20 30 5 0 90",
        "KR_DrawEllipsePie 20 30 5 3 0 90",
        "KR_DrawBezier 1 0 0 [5 5 10 0 15 5]",
        "KR_DrawRoundRectangle 1 1 20 20 4 2",
        "KR_DrawImageMask 4 4 1 0 0 1 0 0 8 2 0 2 <f00f>",
        "KR_DrawImage 10 10 1 0 0 1 0 0 2 1 1 0 1 1 3 8 0 0 0 null 1 8 1 2 <c0> <00ff> 0",
        "KR_DrawImage 10 12 1 0 0 1 0 0 2 1 0 0 0 1 11 8 2 6 6 <0000ffffffff> 1 8 1 2 null <0001> 0",
        "KR_DrawDataFont 5 20 65 "
        "<010000002c000000000040410300050000000000000000000000a040000000000000a0400000a0c012256000>",
        "KR_DrawDataFont 5 20 0 <02000000180000000000000000000000020008000101ff81>",
        "KR_ShowPage",
        "KR_EndPage {size=48 paper=255 tray=1}",
        StartPageLine(64, 48),
        "KR_EndPage null",
        "KR_SendJobTrailer \"\\x1b%-12345X@PJL EOJ\\r\\n\"",
        "KR_EndJob",
        "KR_Finalize",
    };
    std::vector<INT> results = Play(calls);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(results[i], 0) << calls[i] << "\n" << Log();
    std::vector<std::string> logged = LoggedCalls();
    ASSERT_EQ(logged.size(), calls.size()) << Log();
    for (size_t i = 0; i < calls.size(); ++i) {
        // The log gives each block's every field; read back, it is the same call.
        KrlCall given, back;
        std::string error;
        ASSERT_TRUE(krl_ParseLine(calls[i], given, error)) << error;
        ASSERT_TRUE(krl_ParseLine(logged[i], back, error)) << logged[i] << ": " << error;
        EXPECT_EQ(krl_FormatCall(back), krl_FormatCall(given));
        if (calls[i].find('{') == std::string::npos) {
            EXPECT_EQ(logged[i], calls[i]);
        }
    }
}

TEST_F(KrpdlTest, FloatsAreLoggedExactly)
{
    for (float f : {0.1f, 1.0f / 3.0f, -1e-7f, 16777217.0f, 3.4028235e38f}) {
        KrlCall c;
        c.entry = PDL_INDEX_SetLineWidth;
        c.args.resize(1);
        c.args[0].number = f;
        KrlCall back;
        std::string error;
        ASSERT_TRUE(krl_ParseLine(krl_FormatCall(c), back, error)) << error;
        EXPECT_EQ(static_cast<float>(back.args[0].number), f) << krl_FormatCall(c);
    }
}

TEST_F(KrpdlTest, BadLinesAreRefusedWithAReason)
{
    struct Case {
        const char *line;
        const char *reason;
    } cases[] = {
        {"KR_Nothing 1", "not a call"},
        {"KR_SetAxis 1 0 0 1 0", "takes 6 arguments"},
        {"KR_SetLineCap 70000", "out of range"},
        {"KR_AddLinePath 2 [1 2 3]", "holds 12 bytes where the call gives 16"},
        {"KR_SetSolidColor 3 5 <00>", "no length"},
        {"KR_DrawImageMask 0 0 1 0 0 1 0 0 8 1 0 1 <0>", "odd number"},
        {"KR_StartPage {size=20 bogus=1} null null", "no field 'bogus'"},
        {"KR_SendJobHeader \"open", "not closed"},
        {"KR_InitClip extra", "more follow"},
        {"KR_SetRectangleClip 1 (0,0) (1e12,0)", "out of range"},
        {"KR_DrawDataFont 0 0 0 <0100000040000000>", "holds 8 bytes where its head gives 64"},
    };
    for (const Case &c : cases) {
        KrlCall call;
        std::string error;
        EXPECT_FALSE(krl_ParseLine(c.line, call, error)) << c.line;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
    }
}

TEST_F(KrpdlTest, BlocksWithAWrongSizeWordAreRefused)
{
    std::string init = InitLine("KRDL");
    std::string badRender = init;
    badRender.replace(badRender.find("size=236"), 8, "size=235");
    EXPECT_EQ(Play1(badRender), -1);
    EXPECT_NE(Log().find("# violation: KR_Initialize: block 3 has the size word 235, not 236"), std::string::npos);
    ASSERT_EQ(Play1(init), 0);
    ASSERT_EQ(Play1("KR_StartJob 2"), 0);
    std::string page = StartPageLine(64, 48);
    page.replace(page.find("size=48"), 7, "size=44");
    EXPECT_EQ(Play1(page), -1);
    EXPECT_EQ(Play1("KR_StartPage {size=20 dots=[64 48] width=64 height=48} {size=552} {size=48}"), 0);
    EXPECT_EQ(Play1("KR_SetColorParameter {zero=14392}"), -1);
    EXPECT_EQ(Play1("KR_EndPage {size=20}"), -1);
    EXPECT_EQ(Play1("KR_EndPage {size=48}"), 0);
    EXPECT_EQ(Play1("KR_EndJob"), 0);
    EXPECT_EQ(Play1("KR_Finalize"), 0);
}

// Each rule of the call order, broken once: the call is answered -1 and the
// log says which rule.
TEST_F(KrpdlTest, OrderViolationsAreLoggedAndRefused)
{
    struct Case {
        std::vector<std::string> before;
        std::string call;
        const char *reason;
    } cases[] = {
        {{}, "KR_StartPage {size=20 dots=[8 8]} {size=552} {size=48}", "no job is started"},
        {{"KR_StartJob 2"}, "KR_StartJob 2", "a job is already started"},
        {{"KR_StartJob 2"}, "KR_ShowPage", "no page is open"},
        {{"KR_StartJob 2"}, "KR_DrawRectangle 0 0 1 1 1", "it marks outside a page"},
        {{"KR_StartJob 2", StartPageLine(8, 8)}, StartPageLine(8, 8), "a page is already open"},
        {{"KR_StartJob 2", StartPageLine(8, 8)}, "KR_EndJob", "a page is open"},
        {{"KR_StartJob 2", StartPageLine(8, 8), "KR_ShowPage"}, "KR_ShowPage", "the page is already shown"},
        {{"KR_StartJob 2", StartPageLine(8, 8), "KR_ShowPage"}, "KR_DrawPath", "it marks after the page is shown"},
        {{}, "KR_SendJobTrailer \"\"", "no job is started"},
        {{}, "KR_EndPage null", "no page is open"},
        {{}, "KR_GetMemSize", "the driver never calls it"},
        {{}, "KR_DrawScanline", "the driver never calls it"},
        {{}, "KR_ErrorFinalize", "the driver never calls it"},
        {{}, "KR_DrawFont", "the driver never calls it"},
        {{}, "KR_SetLogFont", "the driver never calls it"},
        {{}, "KR_DrawCodeFont", "the driver never calls it"},
    };
    for (const Case &c : cases) {
        handle_ = nullptr;
        ASSERT_EQ(Play1(InitLine("TEST")), 0);
        for (const std::string &line : c.before)
            ASSERT_EQ(Play1(line), 0) << line;
        EXPECT_EQ(Play1(c.call), -1) << c.call;
        std::string want = std::string("# violation: ") + c.call.substr(0, c.call.find(' ')) + ": " + c.reason;
        EXPECT_NE(Log().find(want), std::string::npos) << want << "\n" << Log();
        EXPECT_EQ(Play1("KR_Finalize"), 0);
        std::string log = Log(), tail = " ends with 1 violation(s)\n";
        EXPECT_EQ(log.compare(log.size() - tail.size(), tail.size(), tail), 0) << log;
    }
    // State calls between pages and jobs are allowed.
    handle_ = nullptr;
    ASSERT_EQ(Play1(InitLine("TEST")), 0);
    EXPECT_EQ(Play1("KR_SetAxis 1 0 0 1 0 0"), 0);
    EXPECT_EQ(Play1("KR_SetSolidColor 3 3 <ff>"), 0);
    EXPECT_EQ(Play1("KR_InitClip"), 0);
    // A finalised handle and one never given are refused.
    ASSERT_EQ(Play1("KR_Finalize"), 0);
    EXPECT_EQ(Play1("KR_InitClip"), -1);
    EXPECT_NE(Log().find("# violation: KR_InitClip: the handle is finalised"), std::string::npos);
    handle_ = reinterpret_cast<PDLHANDLE>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(Play1("KR_InitClip"), -1);
    EXPECT_NE(Log().find("# violation: KR_InitClip: unknown handle"), std::string::npos);
}

TEST_F(KrpdlTest, ScriptedFaultsAnswerFromTheirCall)
{
    ASSERT_TRUE(plt_SetSetting("krpdl_fault", "KR_SetLineCap:2=-1,KR_StartJob:1=7"));
    ASSERT_EQ(Play1(InitLine("TEST")), 0);
    EXPECT_EQ(Play1("KR_SetLineCap 1"), 0);
    EXPECT_EQ(Play1("KR_SetLineCap 1"), -1);
    EXPECT_EQ(Play1("KR_SetLineCap 1"), -1);
    EXPECT_EQ(Play1("KR_StartJob 2"), 7);
    EXPECT_NE(Log().find("# fault: KR_StartJob answers 7"), std::string::npos);
    EXPECT_EQ(Play1("KR_Finalize"), 0);
    ASSERT_TRUE(plt_SetSetting("krpdl_fault", "KR_Initialize:1=null"));
    handle_ = nullptr;
    EXPECT_EQ(Play1(InitLine("TEST")), -1);
    EXPECT_EQ(handle_, nullptr);
}

TEST_F(KrpdlTest, LengthsThatDisagreeAreRefusedUnread)
{
    ASSERT_EQ(Play1(InitLine("TEST")), 0);
    ASSERT_EQ(Play1("KR_StartJob 2"), 0);
    ASSERT_EQ(Play1(StartPageLine(32, 32)), 0);
    ASSERT_EQ(Play1("KR_SetAxis 1 0 0 1 0 0"), 0);
    struct Case {
        std::string call;
        const char *reason;
    } cases[] = {
        {"KR_DrawImage 0 0 1 0 0 1 0 0 2 2 0 0 0 1 3 8 0 0 0 null 1 8 1 3 null <000000> 0", "does not match its size"},
        {"KR_DrawImage 0 0 1 0 0 1 0 0 2 1 1 0 2 1 3 8 0 0 0 null 1 8 1 2 <c000> <0000> 0", "mask"},
        {"KR_DrawImage 0 0 1 0 0 1 0 0 1 1 0 0 0 1 11 8 2 6 3 <000000> 1 8 1 1 null <00> 0", "palette"},
        {"KR_DrawImageMask 0 0 1 0 0 1 0 0 9 1 0 1 <00>", "one bit a dot"},
        {"KR_DrawDataFont 0 0 0 <0100000014000000000040410400030000000000>", "does not match its 4 points"},
        {"KR_DrawDataFont 0 0 0 <0100000014000000000040410000010020000000>", "does not fit its points"},
        {"KR_SetLineType 6 0 2 [0 0]", "dashes of some length"},
        {"KR_SetMaskPattern (0,0) 2 3 1 <ff> 0 0 <> 3 <00> 0", "size or colours"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Play1(c.call), -1) << c.call;
        EXPECT_NE(Log().find(c.reason), std::string::npos) << c.reason << "\n" << Log();
    }
    EXPECT_EQ(Play1("KR_Finalize"), 0);
}

TEST_F(KrpdlRenderTest, AFilledRectangleCoversExactlyItsDots)
{
    Sheet s = Draw({"KR_SetDrawMode 2", "KR_DrawRectangle 10 20 30 25 1"});
    ASSERT_EQ(s.width, 100);
    EXPECT_EQ(s.CountBlack(10, 20, 30, 25), 20 * 5);
    EXPECT_EQ(s.CountBlack(0, 0, 100, 100), 20 * 5);
}

// A rectangle with sides along the axes goes straight onto the page; the same
// rectangle with a second figure of no area (which leaves what is covered
// alone) takes the general path through a mask. Both must cover the same
// dots, wherever the edges fall between dot centres, on a grey page and
// within a clip path.
TEST_F(KrpdlRenderTest, ARectangleFilledStraightCoversTheDotsOfTheGeneralFill)
{
    struct Case {
        const char *what;
        std::string corners;  // MovePoint's point and AddLinePath's four
    };
    const Case cases[] = {
        {"whole dots", "10 20 [60 20 60 70 10 70 10 20]"},
        {"edges a quarter in", "10.25 20.25 [60.25 20.25 60.25 70.25 10.25 70.25 10.25 20.25]"},
        {"edges on dot centres", "10.5 20.5 [60.5 20.5 60.5 70.5 10.5 70.5 10.5 20.5]"},
        {"edges just past centres", "10.51 20.49 [60.49 20.49 60.49 70.51 10.51 70.51 10.51 20.49]"},
        {"drawn the other way round", "60.75 70.125 [10.375 70.125 10.375 20.875 60.75 20.875 60.75 70.125]"},
        {"points along its sides", "10.3 20.6 [35 20.6 60.2 20.6 60.2 44 60.2 70.7 10.3 70.7 10.3 20.6]"},
        {"thinner than a dot", "10.6 20 [11.4 20 11.4 70 10.6 70 10.6 20]"},
        {"reaching off the page", "-30.5 -10.25 [130.5 -10.25 130.5 90.75 -30.5 90.75 -30.5 -10.25]"},
    };
    for (const Case &c : cases) {
        std::string points = c.corners.substr(c.corners.find('['));
        std::string move = "KR_MovePoint " + c.corners.substr(0, c.corners.find('[') - 1);
        std::string lines =
            "KR_AddLinePath " + std::to_string((std::count(points.begin(), points.end(), ' ') + 1) / 2) + " " + points;
        for (const char *grey : {"<ff>", "<80>"}) {
            std::vector<std::string> straight = {std::string("KR_SetSolidColor 3 3 ") + grey,
                                                 "KR_SetDrawMode 2",
                                                 "KR_InitPath",
                                                 move,
                                                 lines,
                                                 "KR_ClosePath",
                                                 "KR_DrawPath"};
            std::vector<std::string> general = straight;
            general.insert(general.end() - 1, {"KR_MovePoint 30 40", "KR_AddLinePath 1 [30 40]"});
            Sheet a = Draw(straight), b = Draw(general);
            EXPECT_EQ(a.bits, b.bits) << c.what << " in " << grey;
            // Within a clip path (a triangle) too.
            std::vector<std::string> clip = {"KR_InitPath", "KR_MovePoint 0 0", "KR_AddLinePath 2 [100 0 0 100]",
                                             "KR_ClosePath", "KR_ClipPath 2"};
            straight.insert(straight.begin(), clip.begin(), clip.end());
            general.insert(general.begin(), clip.begin(), clip.end());
            a = Draw(straight);
            b = Draw(general);
            EXPECT_EQ(a.bits, b.bits) << c.what << " in " << grey << " within a clip path";
        }
    }
    // The page is not left blank by it.
    EXPECT_EQ(Draw({"KR_SetDrawMode 2", "KR_InitPath", "KR_MovePoint 10 20",
                    "KR_AddLinePath 4 [60 20 60 70 10 70 10 20]", "KR_DrawPath"})
                  .CountBlack(0, 0, 100, 100),
              50 * 50);
}

// The pixels of a page are kept for the next page of the same size: what a
// page drew must not show on the next, in a band it drew in or not, and a
// page of another size starts white too.
TEST_F(KrpdlRenderTest, APageDoesNotKeepThePageBeforeIt)
{
    handle_ = nullptr;
    std::vector<std::string> calls = {InitLine("TEST"), "KR_StartJob 2", "KR_SetSolidColor 3 3 <ff>"};
    auto page = [&](int w, int h, const std::string &draw) {
        calls.insert(calls.end(), {StartPageLine(w, h), "KR_SetAxis 1 0 0 1 0 0", "KR_SetDrawMode 2", draw,
                                   "KR_ShowPage", "KR_EndPage null"});
    };
    page(100, 200, "KR_DrawRectangle 0 0 100 10 1");      // the first band
    page(100, 200, "KR_DrawRectangle 0 150 100 160 1");   // another band
    page(100, 200, "KR_DrawRectangle 0 -10 0 -5 1");      // nothing
    page(200, 100, "KR_DrawRectangle 190 90 200 100 1");  // another size
    page(100, 200, "KR_DrawRectangle 40 40 50 50 1");
    calls.insert(calls.end(), {"KR_EndJob", "KR_Finalize"});
    for (INT rc : Play(calls))
        ASSERT_EQ(rc, 0) << Log();
    const int expected[] = {1000, 1000, 0, 100, 100};
    for (int i = 0; i < 5; ++i) {
        Sheet sheet;
        char name[40];
        std::snprintf(name, sizeof(name), "C:\\sheets\\sheet%04d.pbm", i + 1);
        ASSERT_TRUE(ReadPbm(HostPath(name), sheet)) << name;
        EXPECT_EQ(sheet.CountBlack(0, 0, sheet.width, sheet.height), expected[i]) << "page " << i + 1;
    }
}

TEST_F(KrpdlRenderTest, AStrokedLineHasItsWidth)
{
    Sheet s = Draw({"KR_SetLineWidth 6", "KR_SetLineCap 1", "KR_DrawLine 2 [10 50 90 50]"});
    EXPECT_EQ(s.CountBlack(0, 0, 100, 100), 80 * 6);
    EXPECT_EQ(s.CountBlack(10, 47, 90, 53), 80 * 6);
}

// The caps and joins by the codes the driver sends: cap 1 flat, 2 round, 3
// square; join 1 miter, 2 round, 3 bevel.
TEST_F(KrpdlRenderTest, CapsAndJoinsFollowTheDriversCodes)
{
    Sheet flat = Draw({"KR_SetLineWidth 10", "KR_SetLineCap 1", "KR_DrawLine 2 [20 50 80 50]"});
    Sheet round = Draw({"KR_SetLineWidth 10", "KR_SetLineCap 2", "KR_DrawLine 2 [20 50 80 50]"});
    Sheet square = Draw({"KR_SetLineWidth 10", "KR_SetLineCap 3", "KR_DrawLine 2 [20 50 80 50]"});
    EXPECT_EQ(flat.CountBlack(0, 0, 100, 100), 60 * 10);
    EXPECT_EQ(square.CountBlack(0, 0, 100, 100), 70 * 10);
    EXPECT_EQ(square.CountBlack(15, 45, 85, 55), 70 * 10);
    // Half discs at each end: more than the flat line, less than the square one.
    EXPECT_GT(round.CountBlack(0, 0, 100, 100), 60 * 10 + 40);
    EXPECT_LT(round.CountBlack(0, 0, 100, 100), 70 * 10 - 10);
    EXPECT_EQ(round.CountBlack(20, 45, 80, 55), 60 * 10);

    // A right-angled corner at (50, 50): the miter fills the outer corner's
    // square, the round join a quarter disc of it, the bevel half of it.
    auto corner = [&](const char *join) {
        Sheet s = Draw({"KR_SetLineWidth 10", "KR_SetLineCap 1", join, "KR_DrawLine 3 [20 50 50 50 50 80]"});
            return s.CountBlack(50, 45, 55, 50);
    };
    EXPECT_EQ(corner("KR_SetLineJoin 1"), 25);
    const INT roundJoin = corner("KR_SetLineJoin 2"), bevel = corner("KR_SetLineJoin 3");
    EXPECT_LT(roundJoin, 25);
    EXPECT_GT(roundJoin, bevel);
    EXPECT_LE(bevel, 15);
}

TEST_F(KrpdlRenderTest, AClipCutsTheDrawing)
{
    Sheet s = Draw({"KR_SetRectangleClip 1 (0,0) (50,100)", "KR_SetDrawMode 2", "KR_DrawRectangle 40 0 60 10 1"});
    EXPECT_EQ(s.CountBlack(0, 0, 100, 100), 10 * 10);
    EXPECT_EQ(s.CountBlack(40, 0, 50, 10), 10 * 10);
    Sheet p = Draw({"KR_InitPath", "KR_MovePoint 0 0", "KR_AddRectanglePath 20 20", "KR_ClipPath 2", "KR_SetDrawMode 2",
                    "KR_DrawRectangle 10 10 40 40 1"});
    EXPECT_EQ(p.CountBlack(0, 0, 100, 100), 10 * 10);
}

// Coordinates that the axis carries far beyond the page (a replayed page may
// hold any float) keep the dot arithmetic within integers: a shape far off the
// page marks nothing, a clip far around it cuts nothing. (The sanitizers watch
// the rectangle around the page, which the rasteriser cannot fill exactly.)
TEST_F(KrpdlRenderTest, ShapesAndClipsFarOffThePageClipToIt)
{
    const std::string axis = "KR_SetAxis 1e6 0 0 1e6 0 0";
    Draw({axis, "KR_SetDrawMode 2", "KR_DrawRectangle -1e7 -1e7 1e7 1e7 1"});
    Sheet none = Draw({axis, "KR_SetDrawMode 2", "KR_DrawRectangle 1e6 1e6 1e7 1e7 1",
                       "KR_DrawRectangle -1e7 -1e7 -1e6 -1e6 1"});
    EXPECT_EQ(none.CountBlack(0, 0, 100, 100), 0);
    Sheet clipped = Draw({axis, "KR_SetRectangleClip 1 (-9000000,-9000000) (9000000,9000000)", "KR_SetDrawMode 2",
                          "KR_DrawRectangle 0 0 1 1 1"});
    EXPECT_EQ(clipped.CountBlack(0, 0, 100, 100), 100 * 100);
    Sheet away = Draw({axis, "KR_SetRectangleClip 1 (-9000000,-9000000) (-8000000,-8000000)", "KR_SetDrawMode 2",
                       "KR_DrawRectangle 0 0 1 1 1"});
    EXPECT_EQ(away.CountBlack(0, 0, 100, 100), 0);
}

TEST_F(KrpdlRenderTest, ACircleOfBeziersCoversItsArea)
{
    // Four curves with the usual 0.5523 control distance, radius 40 about (50, 50).
    Sheet s = Draw({"KR_SetDrawMode 2", "KR_InitPath", "KR_MovePoint 90 50",
                    "KR_AddBezierPath 4 [90 72.092 72.092 90 50 90 27.908 90 10 72.092 10 50 10 27.908 27.908 10 50 10 "
                    "72.092 10 90 27.908 90 50]",
                    "KR_ClosePath", "KR_DrawPath"});
    double area = 3.14159265358979 * 40 * 40;
    EXPECT_NEAR(s.CountBlack(0, 0, 100, 100), area, area * 0.005);
}

TEST_F(KrpdlRenderTest, AnImageAtOneToOneMapsDotForDot)
{
    // A 4 x 2 grey image of amounts of ink: black, white, white, black / white, black, black, white.
    Sheet s = Draw({"KR_DrawImage 20 30 1 0 0 1 0 0 4 2 0 0 0 1 3 8 0 0 0 null 1 8 1 8 null <ff0000ff00ffff00> 0"});
    bool want[2][4] = {{true, false, false, true}, {false, true, true, false}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.Black(20 + x, 30 + y), want[y][x]) << x << "," << y;
    EXPECT_EQ(s.CountBlack(0, 0, 100, 100), 4);
}

TEST_F(KrpdlRenderTest, AMaskedImageUnderAWholeRop4TakesItsBackgroundByteWhereTheMaskIsClear)
{
    // A 4 x 1 black image, its mask set on the first two dots.
    const std::string image = "KR_DrawImage 20 30 1 0 0 1 0 0 4 1 1 0 1 1 3 8 0 0 0 null 1 8 1 4 <c0> <ffffffff> 0";
    struct Case {
        const char *name, *rop;
        bool black[4];
    } cases[] = {
        {"a ROP3: the source where the mask is set", "KR_SetRopMode 2 204", {true, true, false, false}},
        {"ROP4 0xCCAA: the source where the mask is clear", "KR_SetRopMode 3 52394", {false, false, true, true}},
        {"ROP4 0xAACC: the source where the mask is set", "KR_SetRopMode 3 43724", {true, true, false, false}},
    };
    for (const Case &c : cases) {
        Sheet s = Draw({c.rop, image});
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.Black(20 + x, 30), c.black[x]) << c.name << " " << x;
    }
}

TEST_F(KrpdlRenderTest, AnOutlineGlyphSquareFillsItsSquare)
{
    // Four points of a 10 x 10 square above the baseline, codes move, line x3, close, end.
    Sheet s = Draw({"KR_DrawDataFont 20 60 65 "
                    "<010000003400000000004041040006000000000000000000000020410000000000002041000020c1"
                    "00000000000020c112225600>"});
    EXPECT_EQ(s.CountBlack(20, 50, 30, 60), 100);
    EXPECT_EQ(s.CountBlack(0, 0, 100, 100), 100);
}

TEST_F(KrpdlRenderTest, AHalftonedGreyGivesItsShareOfBlack)
{
    for (int ink : {64, 128, 192}) {
        char colour[8];
        std::snprintf(colour, sizeof(colour), "%02x", ink);
        Sheet s = Draw(
            {std::string("KR_SetSolidColor 3 3 <") + colour + ">", "KR_SetDrawMode 2", "KR_DrawRectangle 0 0 96 96 1"});
        double share = s.CountBlack(0, 0, 96, 96) / (96.0 * 96.0);
        EXPECT_NEAR(share, ink / 255.0, 0.01) << ink;
    }
    Sheet full = Draw({"KR_SetDrawMode 2", "KR_DrawRectangle 0 0 96 96 1"});
    EXPECT_EQ(full.CountBlack(0, 0, 96, 96), 96 * 96);
}

TEST_F(KrpdlRenderTest, SourceRopsCombineWithThePage)
{
    // Black fill, then white with AND (stays black), OR (clears), XOR (inverts).
    struct Case {
        DWORD rop;
        int black;
    } cases[] = {{0x88, 100}, {0xEE, 0}, {0x66, 0}};
    for (const Case &c : cases) {
        Sheet s = Draw({"KR_SetDrawMode 2", "KR_DrawRectangle 0 0 10 10 1", "KR_SetSolidColor 2 3 <00>",
                        "KR_SetRopMode 2 " + std::to_string(c.rop), "KR_DrawRectangle 0 0 10 10 1"});
        EXPECT_EQ(s.CountBlack(0, 0, 10, 10), c.black) << c.rop;
    }
    // XOR with a white source inverts the page: black clears, white marks.
    Sheet x = Draw({"KR_SetDrawMode 2", "KR_DrawRectangle 0 0 10 10 1", "KR_SetRopMode 2 102",
                    "KR_SetSolidColor 2 3 <00>", "KR_DrawRectangle 5 0 15 10 1"});
    EXPECT_EQ(x.CountBlack(0, 0, 20, 10), 100);
}

// An image call at (x, y), one to one, of w x h dots: grey (kind 3, one byte
// a dot, given here as light and sent as the amount of ink the call takes)
// or RGB (kind 4, blue, green, red a dot), data in hex.
std::string ImageLine(int x, int y, int w, int h, int kind, std::string hex)
{
    if (kind == 3)
        for (char &digit : hex)
            digit = "fedcba9876543210"[std::stoi(std::string(1, digit), nullptr, 16)];
    return "KR_DrawImage " + std::to_string(x) + " " + std::to_string(y) + " 1 0 0 1 0 0 " + std::to_string(w) + " " +
           std::to_string(h) + " 0 0 0 1 " + std::to_string(kind) + " 8 0 0 0 null 1 8 1 " +
           std::to_string(hex.size() / 2) + " null <" + hex + "> 0";
}

std::string Repeat(const std::string &part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

// The source ROPs of images on a one-bit page: a black left half under a
// picture of black and white columns gives the four pairs of destination and
// source in four bands of five columns (D black S black, D black S white,
// D white S black, D white S white).
TEST_F(KrpdlRenderTest, ImageRopsCombineSourceAndPageOnAOneBitPage)
{
    std::string row = Repeat("00", 5) + Repeat("ff", 5) + Repeat("00", 5) + Repeat("ff", 5);
    struct Case {
        const char *rop;
        const char *bands;  // B black, W white
    } cases[] = {
        {"2 204", "BWBW"},    // copy
        {"2 136", "BBBW"},    // AND
        {"2 238", "BWWW"},    // OR
        {"2 102", "BWWB"},    // XOR
        {"2 51", "WBWB"},     // the source inverted
        {"2 34", "BBWB"},     // the page where the source is black, else black
        {"2 170", "BBWW"},    // the page alone
        {"3 34952", "BBBW"},  // a ROP4's foreground byte (0x88)
        {"1 13", "BWBW"},     // two-operand copy
        {"1 7", "BWWB"},      // two-operand XOR
    };
    for (const Case &c : cases) {
        Sheet s = Draw({"KR_SetDrawMode 2", "KR_DrawRectangle 0 0 10 10 1", std::string("KR_SetRopMode ") + c.rop,
                        ImageLine(0, 0, 20, 10, 3, Repeat(row, 10))});
        std::string bands;
        for (int b = 0; b < 4; ++b) {
            int black = s.CountBlack(b * 5, 0, b * 5 + 5, 10);
            bands += black == 50 ? 'B' : black == 0 ? 'W' : '?';
        }
        EXPECT_EQ(bands, c.bands) << c.rop;
        EXPECT_EQ(s.CountBlack(20, 0, 100, 100) + s.CountBlack(0, 10, 20, 100), 0) << c.rop;
    }
}

// On a grey page halftoned later the ROPs combine shares of ink: AND keeps
// the darker, OR the lighter, XOR their difference (bit by bit, 0x80 AND 0x7F
// would be black).
TEST_F(KrpdlRenderTest, ImageRopsOnGreysGiveTheShareOfInkTheHalftonesWould)
{
    struct Case {
        DWORD rop;
        const char *pageInk;  // the page's grey as ink
        const char *light;    // the picture's grey as light
        double black;         // share of black dots
    } cases[] = {
        {0x88, "80", "80", 128 / 255.0},  // page light 127, picture 128: the darker
        {0xEE, "c0", "c0", 63 / 255.0},   // page light 63, picture 192: the lighter
        {0x66, "c0", "c0", 126 / 255.0},  // the difference, 129
        {0xCC, "c0", "40", 191 / 255.0},
    };
    for (const Case &c : cases) {
        Sheet s = Draw({std::string("KR_SetSolidColor 3 3 <") + c.pageInk + ">", "KR_SetDrawMode 2",
                        "KR_DrawRectangle 0 0 96 96 1", "KR_SetRopMode 2 " + std::to_string(c.rop),
                        ImageLine(0, 0, 96, 96, 3, Repeat(c.light, 96 * 96))});
        EXPECT_NEAR(s.CountBlack(0, 0, 96, 96) / (96.0 * 96.0), c.black, 0.01) << c.rop;
    }
}

// A transparent picture arrives as a pair: its mask ORed (white where the
// picture is opaque), then its colours ANDed (white where it is transparent);
// the page shows through where it is transparent. Bands of two columns:
// transparent over black, opaque over black, transparent over white, opaque.
TEST_F(KrpdlRenderTest, ATransparentPictureAsAnOrAndPairLeavesThePageWhereItIsClear)
{
    std::string mask = Repeat(Repeat("00", 2) + Repeat("ff", 2), 2);
    std::string colours = Repeat(Repeat("ff", 2) + Repeat("00", 2), 2);
    Sheet pair = Draw({"KR_SetDrawMode 2", "KR_DrawRectangle 0 0 4 4 1", "KR_SetRopMode 2 238",
                       ImageLine(0, 0, 8, 4, 3, Repeat(mask, 4)), "KR_SetRopMode 2 136",
                       ImageLine(0, 0, 8, 4, 3, Repeat(colours, 4))});
    EXPECT_EQ(pair.CountBlack(0, 0, 2, 4), 8);
    EXPECT_EQ(pair.CountBlack(2, 0, 4, 4), 8);
    EXPECT_EQ(pair.CountBlack(4, 0, 6, 4), 0);
    EXPECT_EQ(pair.CountBlack(6, 0, 8, 4), 8);
}

// Colour pages combine the bits of each colour value.
class KrpdlColourRenderTest : public KrpdlRenderTest {
protected:
    // Draws calls on one w x h colour page and answers its dots as 0xRRGGBB.
    std::vector<uint32_t> DrawColour(const std::vector<std::string> &drawing, int w, int h)
    {
        std::string page = StartPageLine(w, h);
        page.replace(page.find("colour=1"), 8, "colour=2");
        std::vector<std::string> calls = {
            InitLine("PCLXL"), "KR_StartJob 2",
            "KR_SendJobHeader \"\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\\r\\n) HP-PCL XL;2;0\\n\"", page,
            "KR_SetAxis 1 0 0 1 0 0"};
        calls.insert(calls.end(), drawing.begin(), drawing.end());
        calls.insert(calls.end(),
                     {"KR_ShowPage", "KR_EndPage null", "KR_SendJobTrailer \"\"", "KR_EndJob", "KR_Finalize"});
        handle_ = nullptr;
        for (INT rc : Play(calls))
            EXPECT_EQ(rc, 0) << Log();
        std::vector<uint32_t> dots;
        cairo_surface_t *png = cairo_image_surface_create_from_png(HostPath("C:\\sheets\\sheet0001.png").c_str());
        EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(png) == w &&
            cairo_image_surface_get_height(png) == h) {
            cairo_surface_flush(png);
            const BYTE *data = cairo_image_surface_get_data(png);
            int stride = cairo_image_surface_get_stride(png);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t v;
                    std::memcpy(&v, data + y * stride + x * 4, 4);
                    dots.push_back(v & 0xFFFFFF);
                }
        }
        cairo_surface_destroy(png);
        return dots;
    }
};

TEST_F(KrpdlColourRenderTest, ImageRopsCombineTheBitsOfEachColour)
{
    // The page f0900f under a picture of 30c0f0 (stored blue, green, red).
    struct Case {
        DWORD rop;
        uint32_t want;
    } cases[] = {
        {0xCC, 0x30C0F0}, {0x88, 0x308000}, {0xEE, 0xF0D0FF}, {0x66, 0xC050FF},
        {0x33, 0xCF3F0F}, {0xAA, 0xF0900F}, {0x22, 0xC0100F},  // the page where the source is clear
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> dots =
            DrawColour({"KR_SetSolidColor 2 4 <f0900f>", "KR_SetDrawMode 2", "KR_DrawRectangle 0 0 8 4 1",
                        "KR_SetRopMode 2 " + std::to_string(c.rop), ImageLine(0, 0, 4, 4, 4, Repeat("f0c030", 16))},
                       8, 4);
        ASSERT_EQ(dots.size(), 32u);
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(dots[y * 8 + 1], c.want) << std::hex << c.rop;
            EXPECT_EQ(dots[y * 8 + 6], 0xF0900Fu) << std::hex << c.rop;
        }
    }
    // The transparent pair over a red left half: red and white show where the
    // picture is clear, its blue where it is opaque.
    std::string mask = Repeat(Repeat("00", 2) + Repeat("ff", 2), 2);
    std::string colours = Repeat(Repeat("ffffff", 2) + Repeat("ff0000", 2), 2);
    std::vector<uint32_t> pair = DrawColour({"KR_SetSolidColor 2 4 <ff0000>", "KR_SetDrawMode 2",
                                             "KR_DrawRectangle 0 0 4 4 1", "KR_SetRopMode 2 238",
                                             ImageLine(0, 0, 8, 4, 3, Repeat(mask, 4)), "KR_SetRopMode 2 136",
                                             ImageLine(0, 0, 8, 4, 4, Repeat(colours, 4))},
                                            8, 4);
    ASSERT_EQ(pair.size(), 32u);
    const uint32_t want[8] = {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pair[y * 8 + x], want[x]) << x << "," << y;
}

TEST_F(KrpdlTest, TwoSessionsOnTwoThreadsKeepApart)
{
    // A second document on a job of its own.
    HANDLE other = nullptr;
    ASSERT_TRUE(OpenPrinterW(printerName_.data(), &other, nullptr));
    std::u16string doc = W("other"), raw = TEXT("RAW");
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD otherJob = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(otherJob, 0u);
    auto run = [&](HANDLE printer, int side, std::vector<INT> *out) {
        PDLHANDLE h = nullptr;
        std::string rect = "KR_DrawRectangle 0 0 " + std::to_string(side) + " " + std::to_string(side) + " 1";
        std::vector<std::string> calls = {InitLine("TEST"),      "KR_StartJob 2",          "KR_SendJobHeader \"H\"",
                                          StartPageLine(64, 64), "KR_SetAxis 1 0 0 1 0 0", "KR_SetDrawMode 2"};
        for (int i = 0; i < 50; ++i)
            calls.push_back(rect);
        calls.insert(calls.end(),
                     {"KR_ShowPage", "KR_EndPage null", "KR_SendJobTrailer \"T\"", "KR_EndJob", "KR_Finalize"});
        for (const std::string &line : calls) {
            KrlCall call;
            std::string error;
            out->push_back(krl_ParseLine(line, call, error) ? krl_PlayCall(table_, &h, printer, call) : -2);
        }
    };
    std::vector<INT> a, b;
    std::thread ta(run, printer_, 10, &a), tb(run, other, 50, &b);
    ta.join();
    tb.join();
    for (INT rc : a)
        EXPECT_EQ(rc, 0);
    for (INT rc : b)
        EXPECT_EQ(rc, 0);
    EndDocPrinter(other);
    ClosePrinter(other);
    // Each job holds its own session's records only, whole lines in order.
    PltSpoolJob record;
    std::string mine = JobBytes(), theirs;
    ASSERT_TRUE(plt_ReadSpoolJob(otherJob, record, &theirs));
    for (const std::string *job : {&mine, &theirs}) {
        bool first = job == &mine;
        std::string own = first ? "KR_DrawRectangle 0 0 10 10 1\n" : "KR_DrawRectangle 0 0 50 50 1\n";
        std::string foreign = first ? "KR_DrawRectangle 0 0 50 50 1" : "KR_DrawRectangle 0 0 10 10 1";
        EXPECT_EQ(job->find(foreign), std::string::npos);
        size_t count = 0;
        for (size_t at = job->find(own); at != std::string::npos; at = job->find(own, at + 1))
            ++count;
        EXPECT_EQ(count, 50u);
        EXPECT_EQ(job->front(), 'H');
        EXPECT_EQ(job->back(), 'T');
    }
}

}  // namespace

namespace {

TEST_F(KrpdlTest, TheRecordStreamIsTheCallLog)
{
    ASSERT_EQ(Play1(InitLine("TEST")), 0);
    for (INT rc : Play({"KR_StartJob 2", "KR_SendJobHeader \"HEAD\"", StartPageLine(8, 8), "KR_SetAxis 1 0 0 1 0 0",
                        "KR_ShowPage", "KR_EndPage null", "KR_SendJobTrailer \"TAIL\"", "KR_EndJob"}))
        ASSERT_EQ(rc, 0);
    std::string job = JobBytes();
    EXPECT_EQ(job.rfind("HEAD" + StartPageLine(8, 8).substr(0, 14), 0), 0u) << job;
    EXPECT_NE(job.find("KR_SetAxis 1 0 0 1 0 0\nKR_ShowPage\nKR_EndPage null\n"), std::string::npos) << job;
    EXPECT_EQ(job.substr(job.size() - 4), "TAIL");
    EXPECT_EQ(Play1("KR_Finalize"), 0);
}

}  // namespace

namespace {

// A 16 x 8 picture, left half black and right half white, as PNG and JPEG.
std::vector<BYTE> PngOfHalves()
{
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 8);
    cairo_t *cr = cairo_create(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, 8, 8);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<BYTE> out;
    cairo_surface_write_to_png_stream(
        img,
        [](void *closure, const unsigned char *data, unsigned int length) {
            auto *v = static_cast<std::vector<BYTE> *>(closure);
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(img);
    return out;
}

std::vector<BYTE> JpegOfHalves()
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    BYTE row[48];
    for (int x = 0; x < 16; ++x)
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = x < 8 ? 0 : 255;
    while (info.next_scanline < 8) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<BYTE> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

std::string Hex(const std::vector<BYTE> &bytes)
{
    std::string out;
    char h[3];
    for (BYTE b : bytes) {
        std::snprintf(h, sizeof(h), "%02x", b);
        out += h;
    }
    return out;
}

TEST_F(KrpdlRenderTest, ApplicationImagesDecodeFromPngAndJpeg)
{
    struct Case {
        const char *name;
        int compression, kind;
        std::vector<BYTE> data;
        int slack;  // dots a lossy coding may change
    } cases[] = {{"PNG", 8, 4, PngOfHalves(), 0}, {"JPEG", 4, 5, JpegOfHalves(), 2}};
    for (const Case &c : cases) {
        std::string call = "KR_DrawImage 20 30 1 0 0 1 0 0 16 8 0 0 0 1 " + std::to_string(c.kind) + " 0 0 0 0 null " +
                           std::to_string(c.compression) + " 8 1 " + std::to_string(c.data.size()) + " null <" +
                           Hex(c.data) + "> 0";
        Sheet s = Draw({call});
        EXPECT_GE(s.CountBlack(20, 30, 28, 38), 64 - c.slack) << c.name;
        EXPECT_LE(s.CountBlack(28, 30, 36, 38), c.slack) << c.name;
        EXPECT_LE(s.CountBlack(0, 0, 100, 100), 64 + c.slack) << c.name;
    }
    std::vector<BYTE> broken = PngOfHalves();
    broken.resize(broken.size() / 2);
    handle_ = nullptr;
    ASSERT_EQ(Play1(InitLine("TEST")), 0);
    ASSERT_EQ(Play1("KR_StartJob 2"), 0);
    ASSERT_EQ(Play1(StartPageLine(40, 40)), 0);
    EXPECT_EQ(Play1("KR_DrawImage 0 0 1 0 0 1 0 0 16 8 0 0 0 1 4 0 0 0 0 null 8 8 1 " + std::to_string(broken.size()) +
                    " null <" + Hex(broken) + "> 0"),
              -1);
    EXPECT_NE(Log().find("does not decode to its size"), std::string::npos);
    EXPECT_EQ(Play1("KR_Finalize"), 0);
}

}  // namespace

namespace {

// Patterns fill at their origin and the pattern resolution; the back colour
// is painted only when the pattern says so.
TEST_F(KrpdlRenderTest, PatternsFillByTheirCells)
{
    struct Case {
        const char *name;
        std::vector<std::string> brush;
        int black;  // dots of a 16 x 16 fill
    } cases[] = {
        {"horizontal hatch at 600 dpi",
         {"KR_SetPatternResolution 600", "KR_SetHatchPattern (0,0) 2 3 3 0 <ff> <00> 1 2"},
         32},
        {"horizontal hatch at 300 dpi",
         {"KR_SetPatternResolution 300", "KR_SetHatchPattern (0,0) 2 3 3 0 <ff> <00> 1 2"},
         32},
        {"vertical hatch moved by its origin",
         {"KR_SetPatternResolution 600", "KR_SetHatchPattern (3,0) 2 3 3 0 <ff> <00> 1 3"},
         32},
        {"cross hatch", {"KR_SetPatternResolution 600", "KR_SetHatchPattern (0,0) 2 3 3 0 <ff> <00> 1 6"}, 60},
        {"mask of every other dot, opaque black back",
         {"KR_SetPatternResolution 600", "KR_SetMaskPattern (0,0) 2 3 1 <00> 2 1 <80> 3 <ff> 2"},
         128},
        {"mask with a transparent black back",
         {"KR_SetPatternResolution 600", "KR_SetMaskPattern (0,0) 2 3 1 <ff> 2 1 <80> 3 <ff> 1"},
         128},
        {"raster pattern of one black cell in four",
         {"KR_SetPatternResolution 600", "KR_SetRasterPattern (0,0) 2 3 8 2 2 1 4 <00ffffff>"},
         64},
    };
    for (const Case &c : cases) {
        std::vector<std::string> calls = c.brush;
        calls.insert(calls.end(), {"KR_SetDrawMode 2", "KR_DrawRectangle 0 0 16 16 1"});
        Sheet s = Draw(calls);
        EXPECT_EQ(s.CountBlack(0, 0, 100, 100), c.black) << c.name;
    }
}

// The background flag as the driver sends it: 1 for a transparent
// background (a no-op background mix) leaves the page alone between a
// pattern's lines or ones, 2 paints the back colour there. A black square
// under a white-backed hatch or mask keeps its black only where the
// background is transparent.
TEST_F(KrpdlRenderTest, ATransparentPatternBackgroundLeavesThePageAlone)
{
    struct Case {
        const char *name;
        std::string brush;
        int black;  // dots of the 16 x 16 square left black
    } cases[] = {
        {"a hatch with a transparent back", "KR_SetHatchPattern (0,0) 2 3 3 0 <ff> <00> 1 2", 256},
        {"a hatch with an opaque back", "KR_SetHatchPattern (0,0) 2 3 3 0 <ff> <00> 2 2", 32},
        {"a mask with a transparent back", "KR_SetMaskPattern (0,0) 2 3 1 <ff> 2 1 <80> 3 <00> 1", 256},
        {"a mask with an opaque back", "KR_SetMaskPattern (0,0) 2 3 1 <ff> 2 1 <80> 3 <00> 2", 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s = Draw({"KR_SetPatternResolution 600", "KR_SetSolidColor 2 3 <ff>", "KR_SetDrawMode 2",
                        "KR_DrawRectangle 0 0 16 16 1", c.brush, "KR_DrawRectangle 0 0 16 16 1"});
        EXPECT_EQ(s.CountBlack(0, 0, 16, 16), c.black);
        EXPECT_EQ(s.CountBlack(0, 0, 100, 100), c.black) << "nothing outside the square";
    }
}

// Hatches come as the driver sends them: device styles 2 to 7 (GDI's six
// hatches in their order) with the style byte's nibbles apart, high first.
// Each fills a 16 x 16 square with its own lines of an 8 x 8 cell.
TEST_F(KrpdlRenderTest, EachDeviceHatchStyleDrawsItsLines)
{
    struct Case {
        int style;
        const char *name;
        bool (*on)(int x, int y);
    } cases[] = {
        {2, "horizontal", [](int, int y) { return y % 8 == 0; }},
        {3, "vertical", [](int x, int) { return x % 8 == 0; }},
        {4, "forward diagonal", [](int x, int y) { return x % 8 == y % 8; }},
        {5, "backward diagonal", [](int x, int y) { return x % 8 == 7 - y % 8; }},
        {6, "cross", [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
        {7, "diagonal cross", [](int x, int y) { return x % 8 == y % 8 || x % 8 == 7 - y % 8; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s = Draw({"KR_SetPatternResolution 600",
                        "KR_SetHatchPattern (0,0) 2 4 4 0 <000000> <ffffff> 1 " + std::to_string(c.style),
                        "KR_SetDrawMode 2", "KR_DrawRectangle 0 0 16 16 1"});
        ASSERT_EQ(s.width, 100);
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                wrong += s.Black(x, y) != c.on(x, y);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(s.CountBlack(16, 0, 100, 100) + s.CountBlack(0, 16, 16, 100), 0);
    }
}

// Colour raster patterns come as the driver sends them: rows of width x 3
// bytes without padding, the constant 1, and width x height x 3 bytes in all.
// A pattern of black and white cells fills a 16 x 16 square cell by cell.
TEST_F(KrpdlRenderTest, ColourRasterPatternsFillCellByCell)
{
    struct Case {
        const char *name;
        int side;
        bool (*black)(int x, int y);
    } cases[] = {
        {"2 x 2, black on the diagonal", 2, [](int x, int y) { return x % 2 == y % 2; }},
        {"8 x 8, a black top row and left column", 8, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> cells;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)
                cells.insert(cells.end(), 3, c.black(x, y) ? 0x00 : 0xFF);
        std::string side = std::to_string(c.side);
        Sheet s = Draw({"KR_SetPatternResolution 600",
                        "KR_SetRasterPattern (0,0) 2 4 8 " + side + " " + side + " 1 " + std::to_string(cells.size()) +
                            " <" + Hex(cells) + ">",
                        "KR_SetDrawMode 2", "KR_DrawRectangle 0 0 16 16 1"});
        ASSERT_EQ(s.width, 100);
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                wrong += s.Black(x, y) != c.black(x, y);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(s.CountBlack(16, 0, 100, 100) + s.CountBlack(0, 16, 16, 100), 0);
    }
}

TEST_F(KrpdlTest, RasterPatternsOfAnotherLayoutAreRefused)
{
    ASSERT_EQ(Play1(InitLine("TEST")), 0);
    ASSERT_EQ(Play1("KR_StartJob 2"), 0);
    const char *bad[] = {
        "KR_SetRasterPattern (0,0) 2 4 8 2 1 1 4 <000000ff>",      // short of 2 x 1 x 3
        "KR_SetRasterPattern (0,0) 2 4 1 2 1 1 6 <000000ffffff>",  // colour takes 8 bits
        "KR_SetRasterPattern (0,0) 2 5 8 2 1 1 6 <000000ffffff>",  // no such colour kind
        "KR_SetRasterPattern (0,0) 2 3 8 2 1 1 6 <000000ffffff>",  // grey is one byte a pixel
    };
    for (const char *line : bad)
        EXPECT_EQ(Play1(line), -1) << line;
    EXPECT_EQ(Play1("KR_SetRasterPattern (0,0) 2 3 8 2 1 1 2 <00ff>"), 0);
    EXPECT_EQ(Play1("KR_SetRasterPattern (0,0) 2 4 8 2 1 1 6 <000000ffffff>"), 0);
    // A row length where the 1 goes is noted, the rows read as ever.
    EXPECT_EQ(Play1("KR_SetRasterPattern (0,0) 2 4 8 2 1 6 6 <000000ffffff>"), 0);
    EXPECT_NE(Log().find("# note: the raster pattern's byte before the length is 6, not 1"), std::string::npos);
    EXPECT_NE(Log().find("the raster pattern's size, bits or length are not valid"), std::string::npos);
    EXPECT_EQ(Play1("KR_EndJob"), 0);
    EXPECT_EQ(Play1("KR_Finalize"), 0);
}

// Style 1, a brush that is no hatch, and styles past 7 fill with the lines'
// colour; the styles past 7 (as a display list may carry) with a note.
TEST_F(KrpdlRenderTest, HatchStylesOutsideTwoToSevenFillWithTheLinesColour)
{
    const struct {
        const char *nibbles;
        bool noted;
    } cases[] = {{"0 <000000> <ffffff> 1 1", false}, {"0 <000000> <ffffff> 1 0", true},
                 {"0 <000000> <ffffff> 1 8", true},  {"2 <000000> <ffffff> 1 1", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nibbles);
        Sheet s = Draw({"KR_SetPatternResolution 600", std::string("KR_SetHatchPattern (0,0) 2 4 4 ") + c.nibbles,
                        "KR_SetDrawMode 2", "KR_DrawRectangle 0 0 16 16 1"});
        EXPECT_EQ(s.CountBlack(0, 0, 100, 100), 256);
        EXPECT_EQ(Log().find("is drawn as style 1") != std::string::npos, c.noted) << Log();
    }
}

TEST_F(KrpdlRenderTest, APageStartsWithAZeroAxisThatDrawsNothing)
{
    handle_ = nullptr;
    std::vector<std::string> calls = {InitLine("TEST"),      "KR_StartJob 2",
                                      StartPageLine(32, 32), "KR_SetSolidColor 3 3 <ff>",
                                      "KR_SetDrawMode 2",    "KR_DrawRectangle 0 0 16 16 1",
                                      "KR_ShowPage",         "KR_EndPage null",
                                      StartPageLine(32, 32), "KR_SetAxis 2 0 0 2 4 4",
                                      "KR_SetDrawMode 2",    "KR_DrawRectangle 0 0 4 4 1",
                                      "KR_ShowPage",         "KR_EndPage null",
                                      "KR_EndJob",           "KR_Finalize"};
    for (INT rc : Play(calls))
        ASSERT_EQ(rc, 0) << Log();
    Sheet zero, scaled;
    ASSERT_TRUE(ReadPbm(HostPath("C:\\sheets\\sheet0001.pbm"), zero));
    ASSERT_TRUE(ReadPbm(HostPath("C:\\sheets\\sheet0002.pbm"), scaled));
    EXPECT_EQ(zero.CountBlack(0, 0, 32, 32), 0);
    // The axis scales by 2 and moves by 4: the square covers 4..12.
    EXPECT_EQ(scaled.CountBlack(4, 4, 12, 12), 64);
    EXPECT_EQ(scaled.CountBlack(0, 0, 32, 32), 64);
}

TEST_F(KrpdlRenderTest, APageStartsWithTheFirstPagesLineCapAndJoin)
{
    // The line drawn first in a job, with the cap and join it starts with.
    Sheet first = Draw({"KR_SetLineWidth 6", "KR_DrawLine 3 [10 50 50 50 50 90]"});
    handle_ = nullptr;
    std::vector<std::string> calls = {InitLine("TEST"),
                                      "KR_StartJob 2",
                                      StartPageLine(100, 100),
                                      "KR_SetLineCap 2",
                                      "KR_SetLineJoin 2",
                                      "KR_SetMiterLimit 1",
                                      "KR_ShowPage",
                                      "KR_EndPage null",
                                      StartPageLine(100, 100),
                                      "KR_SetAxis 1 0 0 1 0 0",
                                      "KR_SetSolidColor 3 3 <ff>",
                                      "KR_SetLineWidth 6",
                                      "KR_DrawLine 3 [10 50 50 50 50 90]",
                                      "KR_ShowPage",
                                      "KR_EndPage null",
                                      "KR_EndJob",
                                      "KR_Finalize"};
    for (INT rc : Play(calls))
        ASSERT_EQ(rc, 0) << Log();
    Sheet second;
    ASSERT_TRUE(ReadPbm(HostPath("C:\\sheets\\sheet0002.pbm"), second));
    EXPECT_GT(first.CountBlack(0, 0, 100, 100), 0);
    EXPECT_TRUE(second.bits == first.bits) << "the page before left its cap and join to the second page";
}

TEST_F(KrpdlTest, AFailingWritePrinterFailsThePageThatWrites)
{
    ASSERT_EQ(Play1(InitLine("KRDL")), 0);
    ASSERT_EQ(Play1("KR_StartJob 2"), 0);
    ASSERT_EQ(Play1("KR_SendJobHeader \"H\""), 0);
    ASSERT_EQ(Play1(StartPageLine(64, 64, 2)), 0);
    ASSERT_EQ(Play1("KR_ShowPage"), 0);
    plt_FailWritePrinter(1, ERROR_WRITE_FAULT);
    EXPECT_EQ(Play1("KR_EndPage null"), -1);
    EXPECT_NE(Log().find("# refused: KR_EndPage: the sheet could not be written"), std::string::npos);
    EXPECT_EQ(Play1("KR_EndJob"), 0);
    EXPECT_EQ(Play1("KR_Finalize"), 0);
}

}  // namespace

namespace {

// A glyph outline that comes again at the same size and at the same place
// within a dot is filled once and its mask placed again: every placing must
// cover the dots that the same outline drawn as a path covers, whether it
// lands where it landed before, a fraction of a dot away, past the page's
// edge or cut by a clip, plain or bold, under either fill rule.
TEST_F(KrpdlRenderTest, AGlyphPlacedAgainCoversWhatItsOutlineAsAPathCovers)
{
    // Move, two lines, a curve, close: its points in page units from the glyph's origin.
    const float pts[6][2] = {{0, 0}, {12.5f, 0}, {12.5f, -6}, {10, -11}, {4, -13.25f}, {0, -9}};
    auto glyph = [&](bool bold) {
        std::vector<BYTE> g(16 + sizeof(pts) + 4, 0);
        GlyphRecordHead head{GLYPH_KIND_OUTLINE, static_cast<BYTE>(bold ? 2 : 0), 0, 0, static_cast<DWORD>(g.size())};
        GlyphOutlineBody body{12.0f, 6, 6};
        std::memcpy(g.data(), &head, 8);
        std::memcpy(g.data() + 8, &body, 8);
        std::memcpy(g.data() + 16, pts, sizeof(pts));
        const BYTE codes[] = {0x12, 0x24, 0x56};  // move, line, line, curve, close, end
        std::memcpy(g.data() + 16 + sizeof(pts), codes, sizeof(codes));
        std::string hex = "<";
        char b[3];
        for (BYTE v : g) {
            std::snprintf(b, sizeof(b), "%02x", v);
            hex += b;
        }
        return hex + ">";
    };
    auto num = [](double v) {
        char b[40];
        std::snprintf(b, sizeof(b), "%.17g", v);
        return std::string(b);
    };
    // The same outline as path calls at (x, y).
    auto asPath = [&](double x, double y) {
        auto at = [&](int i) { return num(x + pts[i][0]) + " " + num(y + pts[i][1]); };
        return std::vector<std::string>{"KR_InitPath",
                                        "KR_MovePoint " + at(0),
                                        "KR_AddLinePath 2 [" + at(1) + " " + at(2) + "]",
                                        "KR_AddBezierPath 1 [" + at(3) + " " + at(4) + " " + at(5) + "]",
                                        "KR_ClosePath",
                                        "KR_DrawPath"};
    };
    // Whole dots, the same fractions again, other fractions, past the edges.
    const double places[][2] = {{10, 30},    {30, 30},     {50.25, 30},  {70.25, 30},   {10.7, 60.3}, {30.7, 60.3},
                                {50, 60.3},  {10, 30},     {95.5, 50},   {-6.25, 70},   {40, 104.5},  {60.125, 90},
                                {80.125, 90}, {20.375, 18}, {20.375, 18}, {70.6, 47.9}, {84.6, 47.9}};
    struct Case {
        const char *what;
        std::vector<std::string> state;  // calls before the glyphs
        bool bold;
    };
    const Case cases[] = {
        {"plain", {"KR_SetFillMode 1"}, false},
        {"winding", {"KR_SetFillMode 2"}, false},
        {"an axis a fraction of a dot off", {"KR_SetAxis 1 0 0 1 0.2126 0.6"}, false},
        {"a scaled axis", {"KR_SetAxis 0.75 0 0 1.25 3.5 -2.25"}, false},
        {"within a clip", {"KR_SetRectangleClip 1 (15,25) (75,65)"}, false},
        {"within a clip path",
         {"KR_InitPath", "KR_MovePoint 0 0", "KR_AddLinePath 2 [100 0 0 100]", "KR_ClosePath", "KR_ClipPath 2"},
         false},
        {"bold", {"KR_SetLineJoin 1"}, true},
        {"bold on an axis a fraction off", {"KR_SetAxis 1 0 0 1 0.4 0.1"}, true},
    };
    for (const Case &c : cases) {
        std::vector<std::string> glyphs = c.state, paths = c.state;
        glyphs.push_back("KR_SetDrawMode 2");
        paths.push_back(c.bold ? "KR_SetDrawMode 3" : "KR_SetDrawMode 2");
        if (c.bold)
            paths.insert(paths.end(), {"KR_SetSolidColor 3 3 <ff>", "KR_SetLineWidth 2"});
        std::string record = glyph(c.bold);
        for (const auto &at : places) {
            glyphs.push_back("KR_DrawDataFont " + num(at[0]) + " " + num(at[1]) + " 65 " + record);
            std::vector<std::string> path = asPath(at[0], at[1]);
            paths.insert(paths.end(), path.begin(), path.end());
        }
        Sheet a = Draw(glyphs), b = Draw(paths);
        EXPECT_EQ(a.bits, b.bits) << c.what;
        EXPECT_GT(a.CountBlack(0, 0, 100, 100), 200) << c.what;
    }
}

TEST_F(KrpdlRenderTest, SimulatedBoldStrokesAndItalicShearsTheOutline)
{
    Sheet bold = Draw(
        {"KR_DrawDataFont 20 60 65 "
         "<010200003400000000004041040006000000000000000000000020410000000000002041000020c100000000000020c112225600>"});
    int b = bold.CountBlack(0, 0, 100, 100);
    EXPECT_GT(b, 130);  // the square and a stroke of width 2 about it
    EXPECT_LE(b, 144);
    EXPECT_EQ(bold.CountBlack(19, 49, 31, 61), b);
    Sheet italic = Draw(
        {"KR_DrawDataFont 20 60 65 "
         "<010000013400000000004041040006000000000000000000000020410000000000002041000020c100000000000020c112225600>"});
    EXPECT_NEAR(italic.CountBlack(0, 0, 100, 100), 100, 10);
    // The foot stays at the glyph's position; the top leans to the right.
    EXPECT_TRUE(italic.Black(20, 59));
    EXPECT_FALSE(italic.Black(20, 50));
    EXPECT_TRUE(italic.Black(30, 50));
}

TEST_F(KrpdlRenderTest, DeviceDotsAreScaledToTheRenderResolution)
{
    // A 300-dpi device on the host module's 600-dpi raster: every device dot is two.
    handle_ = nullptr;
    std::string init = InitLine("TEST");
    init.replace(init.find("resolution=[600 600]"), 20, "resolution=[300 300]");
    std::vector<std::string> calls = {init,
                                      "KR_StartJob 2",
                                      StartPageLine(64, 64),
                                      "KR_SetAxis 1 0 0 1 0 0",
                                      "KR_SetSolidColor 3 3 <ff>",
                                      "KR_SetDrawMode 2",
                                      "KR_DrawRectangle 2 2 12 12 1",
                                      "KR_ShowPage",
                                      "KR_EndPage null",
                                      "KR_EndJob",
                                      "KR_Finalize"};
    for (INT rc : Play(calls))
        ASSERT_EQ(rc, 0) << Log();
    Sheet s;
    ASSERT_TRUE(ReadPbm(HostPath("C:\\sheets\\sheet0001.pbm"), s));
    EXPECT_EQ(s.CountBlack(4, 4, 24, 24), 400);
    EXPECT_EQ(s.CountBlack(0, 0, 64, 64), 400);
}

}  // namespace

namespace {

TEST(KrpdlNames, TheLibraryNameTurnsQuestionSIntoZd)
{
    struct Case {
        const char *model, *file;
    } cases[] = {
        {"X?S.DLL", "Xzd.DLL"},     {"kr?s.dll", "krzd.dll"}, {"AB?S", "AB?S"},         {"?S.DLL", "?S.DLL"},
        {"a?S?S.dll", "a?Szd.dll"}, {"a?x.dll", "a?x.dll"},   {"krpdl.dll", "krpdl.dll"}, {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(krl_LibraryFileName(c.model), c.file) << c.model;
}

} // namespace

namespace {

// With rendering off a page is written as the blank sheet of its paper, byte
// for byte what a page that draws nothing writes with rendering on, in either
// language and either way the paper turns; the calls are checked and logged
// alike (a clip path included).
TEST_F(KrpdlTest, RenderingOffWritesTheBlankSheetAndLogsAlike)
{
    std::vector<std::string> drawing = {
        "KR_SetAxis 1 0 0 1 0 0",   "KR_SetSolidColor 3 3 <ff>", "KR_InitPath", "KR_MovePoint 2 2",
        "KR_AddRectanglePath 40 30", "KR_ClipPath 2",             "KR_SetDrawMode 2",
        "KR_DrawRectangle 0 0 50 50 1", "KR_DrawImageMask 0 0 1 0 0 1 0 0 9 1 0 1 <00>"};
    for (const char *language : {"KRDL", "PCLXL"}) {
        SCOPED_TRACE(language);
        std::string job[2], log[2];
        for (int off = 0; off < 2; ++off) {
            ASSERT_TRUE(plt_SetSetting("krpdl_render", off ? "off" : ""));
            std::vector<std::string> calls = {InitLine(language), "KR_StartJob 2"};
            for (int page = 0; page < 2; ++page) {
                // A tall and a wide custom sheet; the wide one with nothing shown.
                calls.push_back(page == 0 ? StartPageLine(64, 96) : StartPageLine(96, 64));
                if (off)
                    calls.insert(calls.end(), drawing.begin(), drawing.end());
                else
                    calls.insert(calls.end(), drawing.begin(), drawing.begin() + 6);
                if (page == 0)
                    calls.push_back("KR_ShowPage");
                calls.push_back("KR_EndPage null");
            }
            calls.insert(calls.end(), {"KR_EndJob", "KR_Finalize"});
            std::string before = JobBytes(), logBefore = Log();
            handle_ = nullptr;
            std::vector<INT> results = Play(calls);
            for (size_t i = 0; i < results.size(); ++i)
                EXPECT_EQ(results[i], calls[i].rfind("KR_DrawImageMask", 0) == 0 ? -1 : 0) << calls[i];
            job[off] = JobBytes().substr(before.size());
            log[off] = Log().substr(logBefore.size());
        }
        EXPECT_FALSE(job[0].empty());
        EXPECT_EQ(job[0], job[1]);
        // The log of the run that drew holds its drawing calls besides.
        EXPECT_NE(log[1].find("# refused: KR_DrawImageMask"), std::string::npos) << log[1];
        EXPECT_NE(log[0].find("KR_ClipPath"), std::string::npos);
    }
    plt_SetSetting("krpdl_render", "");
}

TEST_F(KrpdlRenderTest, RenderingOffChecksEveryCallAndDrawsNothing)
{
    ASSERT_TRUE(plt_SetSetting("krpdl_render", "off"));
    Sheet s = Draw({"KR_SetDrawMode 2", "KR_DrawRectangle 0 0 50 50 1"});
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.CountBlack(0, 0, 100, 100), 0);
    handle_ = nullptr;
    ASSERT_EQ(Play1(InitLine("TEST")), 0);
    ASSERT_EQ(Play1("KR_StartJob 2"), 0);
    ASSERT_EQ(Play1(StartPageLine(16, 16)), 0);
    EXPECT_EQ(Play1("KR_DrawImageMask 0 0 1 0 0 1 0 0 9 1 0 1 <00>"), -1);
    EXPECT_EQ(Play1("KR_Finalize"), 0);
}

} // namespace
