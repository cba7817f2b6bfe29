// One document written twice on the recording driver: by the player of the
// graphics module's tests (tools/uiplayer, records at raw offsets) and by
// the module's document events. The golden reader of the escape records
// splits both writers' records, which must agree field by field.
#include "events/evt_docevent.h"

#include "evt_testing.h"
#include "pesc_testing.h"
#include "uip.h"
#include "plt/gdihost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using brtest::g_rec;
using pesctest::Bytes;

// The input of the last escape of each code sent.
std::map<ULONG, Bytes> LastInputs()
{
    // A later record of the same code overwrites an earlier one, so a code sent twice leaves its
    // last input. The bytes are copied, which lets the map outlive a reset of the recording.
    std::map<ULONG, Bytes> out;
    for (const brtest::RecordedEscape &e : g_rec.escapes)
        out[e.code] = Bytes(e.in.begin(), e.in.end());
    return out;
}

class EvtWriters : public brtest::EvtRecordingFixture {};

TEST_F(EvtWriters, BothWritersRecordsReadAlike)
{
    // Every header and footer text on, and the prebuilt job headers.
    std::vector<std::pair<WORD, ULONGLONG>> changes = {{ITEM_FAX_MODE, 1}};
    // The loop relies on the annotation item ids from user to time being consecutive numbers.
    for (WORD item = ITEM_ANNOTATION_USER; item <= ITEM_ANNOTATION_TIME; ++item)
        changes.emplace_back(item, 1);
    const char16_t kDocument[] = u"Two writers";

    // The document events are switched off while the player prints, so that the module adds no
    // records of its own to the player's. They must be on again before the second run, which tests
    // them.
    plt_GdiHostEnableEvents(false);
    UipPlayer player;
    ASSERT_TRUE(uip_Open(&player, brtest::kEvtPrinter, changes));
    ASSERT_GT(uip_PlayDocument(&player, kDocument, 1), 0);
    uip_Close(&player);
    plt_GdiHostEnableEvents(true);
    const std::map<ULONG, Bytes> played = LastInputs();

    // The player's records were copied out above, so clearing the recorder here leaves the second
    // map with the module's records alone. The adjust hook then gives the module's document the
    // same item changes the player was opened with.
    g_rec.Reset();
    g_rec.adjust = [&changes](DocumentSettings &s) {
        for (const auto &c : changes)
            EXPECT_TRUE(brtest::RecSetItem(s, c.first, c.second)) << c.first;
    };
    HDC dc = CreateDCW(nullptr, brtest::kEvtPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = kDocument;
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_EQ(StartPage(dc), 1);
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    ASSERT_TRUE(DeleteDC(dc));
    // Taken after DeleteDC, so that records sent up to the closing of the device context count
    // too.
    const std::map<ULONG, Bytes> module = LastInputs();

    // Presence is checked with EXPECT, so one run names each missing code. The return below is
    // needed because at() throws for a missing key.
    for (ULONG code : {PESC_SET_PAGE_MARGINS, PESC_SET_JOB_INFO, PESC_SET_APPESC_STATE, PESC_SET_HEADER_TABLE,
                       PESC_SET_DOCUMENT_NAME}) {
        EXPECT_TRUE(played.count(code)) << brtest::RecordingDriver::Hex(code) << " played";
        EXPECT_TRUE(module.count(code)) << brtest::RecordingDriver::Hex(code) << " sent by the module";
    }
    if (HasFailure())
        return;

    pesctest::Trailer pt, mt;
    ASSERT_TRUE(pesctest::SplitTrailer(played.at(PESC_SET_PAGE_MARGINS), &pt));
    ASSERT_TRUE(pesctest::SplitTrailer(module.at(PESC_SET_PAGE_MARGINS), &mt));
    EXPECT_EQ(pt.paper, mt.paper);
    EXPECT_EQ(pt.left, mt.left);
    EXPECT_EQ(pt.right, mt.right);
    EXPECT_EQ(pt.top, mt.top);
    EXPECT_EQ(pt.bottom, mt.bottom);

    pesctest::JobInfoFields pj, mj;
    ASSERT_TRUE(pesctest::SplitJobInfo(played.at(PESC_SET_JOB_INFO), &pj));
    ASSERT_TRUE(pesctest::SplitJobInfo(module.at(PESC_SET_JOB_INFO), &mj));
    EXPECT_EQ(pj.content, mj.content);
    // A fixed value beside the comparison catches the case where both writers are wrong in the
    // same way.
    EXPECT_EQ(mj.content, 1u) << "the texts are on";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pj.positions[i], mj.positions[i]) << i;
    EXPECT_EQ(pj.user, mj.user);
    EXPECT_FALSE(mj.user.empty());
    EXPECT_EQ(pj.owner, mj.owner);
    EXPECT_EQ(pj.document, mj.document);
    EXPECT_EQ(mj.document, kDocument);
    EXPECT_EQ(pj.time, mj.time);
    // Year-first and day-first forms of one date differ in text but agree in length when both pad
    // their numbers, so only the length is compared.
    EXPECT_EQ(pj.date.size(), mj.date.size()) << "the date, each in its locale's order";
    EXPECT_EQ(pj.page, mj.page);

    pesctest::AppEsc pa, ma;
    ASSERT_TRUE(pesctest::SplitAppEsc(played.at(PESC_SET_APPESC_STATE), &pa));
    ASSERT_TRUE(pesctest::SplitAppEsc(module.at(PESC_SET_APPESC_STATE), &ma));
    EXPECT_EQ(pa.enabled, ma.enabled);
    EXPECT_EQ(pa.active, ma.active);
    EXPECT_EQ(pa.mode, ma.mode);

    pesctest::HeaderTable ph, mh;
    ASSERT_TRUE(pesctest::SplitHeaderTable(played.at(PESC_SET_HEADER_TABLE), &ph));
    ASSERT_TRUE(pesctest::SplitHeaderTable(module.at(PESC_SET_HEADER_TABLE), &mh));
    EXPECT_EQ(ph.count, mh.count);
    EXPECT_EQ(mh.count, 1u);
    // This stops the test on an empty list, since the next line reads element 0.
    ASSERT_FALSE(mh.headers.empty());
    EXPECT_NE(mh.headers[0].find("@PJL"), std::string::npos) << mh.headers[0];
    EXPECT_EQ(ph.bound, mh.bound);
    EXPECT_EQ(ph.placeholders, mh.placeholders);
    EXPECT_EQ(ph.headers, mh.headers);

    std::u16string pn, mn;
    // SplitText gets a bare pointer and a count of 261, not the vector's size, so the sizes must
    // be established first.
    ASSERT_EQ(played.at(PESC_SET_DOCUMENT_NAME).size(), PESC_DOCUMENT_NAME_BYTES);
    ASSERT_EQ(module.at(PESC_SET_DOCUMENT_NAME).size(), PESC_DOCUMENT_NAME_BYTES);
    EXPECT_TRUE(pesctest::SplitText(played.at(PESC_SET_DOCUMENT_NAME).data(), 261, &pn));
    EXPECT_TRUE(pesctest::SplitText(module.at(PESC_SET_DOCUMENT_NAME).data(), 261, &mn));
    EXPECT_EQ(pn, mn);
}

} // namespace
