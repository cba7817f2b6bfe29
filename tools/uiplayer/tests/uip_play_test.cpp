// The user-interface module's escapes played onto a live device context of
// the GDI host with the built graphics module: the order of each event's
// escapes, and the settings, job data and header table taken between the
// document start and the first page and refused before and after it.
#include "gdv_testing.h"

#include "gdv_escape.h"
#include "job/job.h"
#include "plt/gdihost.h"
#include "uip.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gdvtest;

namespace {

class Played : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(itm_LoadSettingsLibrary(kFakeModule()));
        player_ = std::make_unique<UipPlayer>();
    }
    void TearDown() override
    {
        uip_Close(player_.get());
        DriverFixture::TearDown();
    }
    // The graphics module's record of the player's device context.
    Pdev *Record()
    {
        PltDcInfo info{};
        EXPECT_TRUE(plt_GetDcInfo(player_->dc, &info));
        return reinterpret_cast<Pdev *>(info.pdev);
    }
    std::vector<int> Since(size_t from)
    {
        std::vector<int> codes = uip_SentCodes(player_.get());
        return std::vector<int>(codes.begin() + static_cast<long>(from), codes.end());
    }
    void ExpectAllAnswered(size_t from, const char *when)
    {
        for (size_t i = from; i < player_->sent.size(); i++)
            EXPECT_GT(player_->sent[i].answer, 0) << when << ": escape 0x" << std::hex << player_->sent[i].code;
    }
    std::unique_ptr<UipPlayer> player_;
};

const std::vector<int> kResend = {PESC_GET_SETTINGS_BLOCK, PESC_GET_FAX_MODE,      PESC_SETTINGS_BATCH,
                                  PESC_SET_PAPER_REGION,   PESC_SET_DOCUMENT_NAME, PESC_SET_SETTINGS_BLOCK,
                                  PESC_SET_DEVICE_CONFIG,  PESC_SET_JOB_INFO,      PESC_SET_APPESC_STATE,
                                  PESC_SET_HEADER_TABLE,   PESC_SETTINGS_BATCH};

TEST_F(Played, SettingsAndHeaderTableAreTakenOnlyBetweenTheStartAndTheFirstPage)
{
    UipPlayer &p = *player_;
    // Prebuilt job headers on, and the user-name text of the headers and footers.
    ASSERT_TRUE(uip_Open(&p, kMono, {{ITEM_FAX_MODE, 1}, {ITEM_ANNOTATION_SWITCH_FIRST, 1}}));
    // Before the first document a reset's resend sends nothing.
    EXPECT_EQ(uip_OnResetDcPost(&p), 1);
    EXPECT_TRUE(p.sent.empty());

    // STARTDOC: attached, the settings fetched, completed and sent back before DrvStartDoc.
    ASSERT_EQ(uip_OnStartDoc(&p, u"report"), 1);
    std::vector<int> start = {PESC_SET_UI_ATTACHED, PESC_GET_SETTINGS_BLOCK, PESC_GET_APPESC_STATE, PESC_GET_FAX_MODE,
                              PESC_SET_SETTINGS_BLOCK};
    EXPECT_EQ(Since(0), start);
    ExpectAllAnswered(0, "STARTDOC");
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->uiAttached, 1u);
    EXPECT_EQ(std::memcmp(&pdev->settings, &p.settings, sizeof p.settings), 0) << "the completed settings are taken";

    // A resend before DrvStartDoc: no job is open, so the batch locks and nothing is taken.
    size_t at = p.sent.size();
    EXPECT_EQ(uip_OnResetDcPost(&p), 1);
    EXPECT_EQ(Since(at), kResend);
    ExpectAllAnswered(at, "early resend");
    EXPECT_EQ(pdev->headerTable, nullptr);
    EXPECT_EQ(pdev->jobInfo, nullptr);
    EXPECT_EQ(pdev->jobOptions.documentName[0], 0);
    EXPECT_FALSE(pdev->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK) << "the batch's end unlocks";

    // STARTDOCPOST after DrvStartDoc: the confirmation question, then the resend is taken.
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"report";
    ASSERT_GT(StartDocW(p.dc, &doc), 0);
    at = p.sent.size();
    p.device.bytes[100] ^= 0x5A;
    ASSERT_EQ(uip_OnStartDocPost(&p), 1);
    std::vector<int> post = {PESC_GET_PROMPT_DUE};
    post.insert(post.end(), kResend.begin(), kResend.end());
    EXPECT_EQ(Since(at), post);
    ExpectAllAnswered(at, "STARTDOCPOST");
    EXPECT_EQ(p.promptDue, 0u) << "a job is open";
    EXPECT_EQ(std::u16string(pdev->jobOptions.documentName), u"report");
    EXPECT_NE(pdev->jobInfo, nullptr);
    EXPECT_EQ(std::memcmp(pdev->deviceSettings, &p.device, sizeof p.device), 0);
    auto *table = static_cast<HeaderTableCopy *>(pdev->headerTable);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 1u) << "one header for one copy";
    DWORD length = 0;
    const BYTE *header = gdv_HeaderEntry(table, 0, &length);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(std::memcmp(header, p.headerTable.data() + 20, length), 0);

    // STARTPAGE: the page's margins, in the trailer's order.
    ASSERT_GT(StartPage(p.dc), 0);
    p.margins[0] = 11, p.margins[1] = 22, p.margins[2] = 33, p.margins[3] = 44;
    at = p.sent.size();
    ASSERT_EQ(uip_OnStartPage(&p), 1);
    std::vector<int> page = {PESC_GET_SETTINGS_BLOCK, PESC_SET_PAGE_MARGINS};
    EXPECT_EQ(Since(at), page);
    const PageGeometry &g = pdev->pageGeometry;
    EXPECT_EQ(g.receivedLeft, 11);
    EXPECT_EQ(g.receivedRight, 22);
    EXPECT_EQ(g.receivedTop, 33);
    EXPECT_EQ(g.receivedBottom, 44);
    // ENDPAGE of a page without drawing: the first page has not begun, so no overlay.
    at = p.sent.size();
    EXPECT_EQ(uip_OnPageOverlays(&p, 0), 1);
    EXPECT_EQ(Since(at), std::vector<int>{PESC_GET_OVERLAY_INFO});
    ASSERT_GT(EndPage(p.dc), 0);
    EXPECT_TRUE(pdev->jobState.state & JOB_PAGE_BEGUN) << "the page end began the first page";

    // After the first page a resend is refused: the batch locks, nothing changes, the end unlocks.
    ASSERT_GT(StartPage(p.dc), 0);
    ASSERT_EQ(uip_OnStartPage(&p), 1);
    p.documentName = u"changed";
    p.device.bytes[100] ^= 0x5A;
    at = p.sent.size();
    EXPECT_EQ(uip_OnResetDcPost(&p), 1);
    EXPECT_EQ(Since(at), kResend);
    ExpectAllAnswered(at, "late resend");
    EXPECT_EQ(std::u16string(pdev->jobOptions.documentName), u"report");
    EXPECT_EQ(pdev->headerTable, table) << "the table held is kept";
    EXPECT_NE(std::memcmp(pdev->deviceSettings, &p.device, sizeof p.device), 0);
    EXPECT_FALSE(pdev->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK);

    // Page 2 is drawn on: the drawing opens it, and with it a new side.
    ASSERT_EQ(job_EnsurePageOpen(pdev), 0);
    // ENDPAGE of page 2: its sheet is complete, so the header and footer texts are bracketed.
    at = p.sent.size();
    EXPECT_EQ(uip_OnPageOverlays(&p, 0), 1);
    std::vector<int> overlays = {PESC_GET_OVERLAY_INFO,  PESC_GET_SETTINGS_BLOCK, PESC_ANNOTATION_DRAWING,
                                 PESC_GET_JOB_INFO,      PESC_PLACE_OVERLAY,      PESC_ANNOTATION_DRAWING};
    EXPECT_EQ(Since(at), overlays);
    ExpectAllAnswered(at, "page overlays");
    EXPECT_EQ(pdev->jobState.annotationPass, 0u);
    ASSERT_GT(EndPage(p.dc), 0);
    EXPECT_EQ(uip_OnPageOverlays(&p, 1), 1);
    EXPECT_GT(EndDoc(p.dc), 0);
}

TEST_F(Played, AWholeDocumentOfTheSampleFax)
{
    UipPlayer &p = *player_;
    // The sample fax's DEVMODE announces no duplex (0), which the job options refuse: simplex here.
    ASSERT_TRUE(uip_Open(&p, kFax, {{ITEM_FAX_MODE, 1}, {ITEM_FAX_RECIPIENT_COUNT, 3}, {ITEM_DM_DUPLEX, 1}}));
    // The recipient block: its header and three entries.
    WORD three = 3;
    p.faxList.assign(1442 + 3 * 742, 0);
    std::memcpy(p.faxList.data(), u"HFAX001", 14);
    std::memcpy(p.faxList.data() + 16, &three, 2);
    for (int i = 0; i < 3; i++)
        std::memcpy(p.faxList.data() + 1442 + 742 * i + 2, u"0123", 10);
    // The fax job prints on the model's own settings: its tray is the DEVMODE's
    // paper source, so both pages go through after every escape of its start.
    EXPECT_EQ(uip_PlayDocument(&p, u"fax", 2), 1);
    EXPECT_EQ(uip_LastAnswer(&p, PESC_SET_FAX_LIST), 1);
    EXPECT_EQ(p.faxAnswer, 1u);
    // Three recipients, one header each: 16 + 3 x (bound + 8) bytes.
    ASSERT_FALSE(p.headerTable.empty());
    DWORD count = 0, bound = 0;
    std::memcpy(&count, p.headerTable.data(), 4);
    std::memcpy(&bound, p.headerTable.data() + 4, 4);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(p.headerTable.size(), 16 + 3 * (static_cast<size_t>(bound) + 8));
    EXPECT_EQ(uip_LastAnswer(&p, PESC_SET_HEADER_TABLE), 1);
    for (const UipSent &s : p.sent)
        EXPECT_GT(s.answer, 0) << "escape 0x" << std::hex << s.code;
}

}  // namespace
