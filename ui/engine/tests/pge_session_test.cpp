// Settings sessions: what a session refuses, sessions made while each
// allocation fails in turn, the TMBINFO data of a copy, restoring and
// committing, the window's way to its session, and the unit options the core
// asks the owner's sheet for.
#include "pge_testing.h"

#include "cst_message.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace pgetest;

// These tests run the settings sessions, both the one the fixture opens and ones made here. Start
// gives a test a SettingsCopy of its own, taken from the fixture session's current settings, which
// the test later frees with pge_FreeSettingsCopy. A session holds three such copies: committing
// carries current into applied, and restoring brings applied or initial back into current. Windows
// lead to the same session, and the getters hand out its own blocks, not duplicates.
class PgeSession : public PageFixture {
protected:
    // A valid copy of the fixture session's current settings with TMBINFO bytes.
    SettingsCopy Start(DWORD tmbBytes)
    {
        SettingsCopy copy = {};
        EXPECT_EQ(pge_AllocSettingsCopy(&copy), 1);
        EXPECT_EQ(pge_CopySettings(&copy, &Session()->current), 1);
        if (tmbBytes) {
            // Data and length are set together. The bytes run 1, 8, 15 and so on, cut to a BYTE,
            // so shifted or zeroed data shows up in a comparison.
            copy.tmbData = static_cast<BYTE *>(GlobalAlloc(GPTR, tmbBytes));
            copy.tmbLength = tmbBytes;
            for (DWORD i = 0; i < tmbBytes; i++)
                copy.tmbData[i] = (BYTE)(i * 7 + 1);
        }
        return copy;
    }
};

TEST_F(PgeSession, CreatingRefusesWhatCannotMakeASession)
{
    SettingsCopy start = Start(0);
    // half shares the blocks of start and lacks only the device pointer, so it is not freed
    // itself; freeing start releases them once.
    SettingsCopy half = start;
    half.device = nullptr;
    EXPECT_EQ(pge_CreateSession(nullptr, nullptr, &start, nullptr), nullptr) << "no SheetState";
    EXPECT_EQ(pge_CreateSession(nullptr, Sheet(), nullptr, nullptr), nullptr) << "no starting copy";
    EXPECT_EQ(pge_CreateSession(nullptr, Sheet(), &half, nullptr), nullptr) << "a copy of one block";
    EXPECT_EQ(pge_DestroySession(nullptr), 0);
    // The function takes the address of the caller's pointer. A null address gives 0, but a
    // pointer that is already null gives 1, so destroying a second time does no harm.
    SettingsSession *none = nullptr;
    EXPECT_EQ(pge_DestroySession(&none), 1);
    pge_FreeSettingsCopy(&start);
}

TEST_F(PgeSession, SessionsWithEachAllocationFailingLeaveNoBlocks)
{
    SettingsCopy start = Start(40);
    SettingsCopy applied = Start(12);
    // Counted after both source copies exist, so only blocks of the sessions made below can change
    // the number.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    struct Case {
        const SettingsCopy *applied;
        bool copiesApplied;
    } cases[] = {{nullptr, false}, {&applied, true}};
    for (const Case &c : cases) {
        SettingsSession *made = nullptr;
        unsigned n = 1;
        // The n-th allocation fails on each pass until n lies past the last one and a session
        // comes back. The increment still runs after that pass, so n above 10 means that at least
        // the first nine allocations were each failed.
        for (; n < 100 && !made; n++) {
            SCOPED_TRACE(n);
            plt_FailAllocation(PLT_MEM_GLOBAL, n);
            made = pge_CreateSession(Owner(), Sheet(), &start, c.applied);
            // Zero disarms the failure. On the successful pass it has not struck yet and would
            // otherwise hit a later allocation.
            plt_FailAllocation(PLT_MEM_GLOBAL, 0);
            if (!made) {
                EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
            }
        }
        ASSERT_NE(made, nullptr);
        EXPECT_GT(n, 10u) << "every block of the session was tried";
        // Without an applied copy the session is still made, but its applied member stays invalid,
        // which is what restoring looks at later.
        EXPECT_EQ(pge_IsSettingsCopyValid(&made->applied), c.copiesApplied ? 1 : 0);
        EXPECT_EQ(made->owner, Owner());
        EXPECT_EQ(made->sheet, Sheet());
        EXPECT_EQ(made->current.tmbLength, 40u);
        EXPECT_EQ(pge_DestroySession(&made), 1);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    }
    pge_FreeSettingsCopy(&start);
    pge_FreeSettingsCopy(&applied);
}

TEST_F(PgeSession, CopyingTakesTheWholeTmbInfo)
{
    // The rows cover no data on either side, data gained, data dropped, and a block that must
    // shrink or grow.
    struct Case {
        DWORD target, source;
    } cases[] = {{0, 0}, {0, 33}, {20, 0}, {20, 5}, {5, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " from " + std::to_string(c.source));
        SettingsCopy target = Start(c.target);
        SettingsCopy source = Start(c.source);
        // Both copies come from the same settings, so the source needs a changed value to prove
        // that the document block was copied too.
        source.document->devmode.dm.dmCopies = 17;
        EXPECT_EQ(pge_CopySettings(&target, &source), 1);
        EXPECT_EQ(target.tmbLength, c.source);
        EXPECT_EQ(target.tmbData != nullptr, c.source != 0);
        if (c.source) {
            EXPECT_NE(target.tmbData, source.tmbData) << "a copy of its own";
            EXPECT_EQ(std::memcmp(target.tmbData, source.tmbData, c.source), 0);
        }
        EXPECT_EQ(target.document->devmode.dm.dmCopies, 17);
        EXPECT_EQ(std::memcmp(target.device, source.device, sizeof(DeviceSettings)), 0);
        pge_FreeSettingsCopy(&target);
        pge_FreeSettingsCopy(&source);
    }
    SettingsCopy copy = Start(8);
    // Source and target data are one block here, so releasing the old target bytes before reading
    // them would lose the data. Byte 1 is 1 * 7 + 1 = 8.
    EXPECT_EQ(pge_CopySettings(&copy, &copy), 1) << "a copy onto itself keeps its data";
    EXPECT_EQ(copy.tmbLength, 8u);
    EXPECT_EQ(copy.tmbData[1], 8);
    pge_FreeSettingsCopy(&copy);
    EXPECT_EQ(pge_IsSettingsCopyValid(&copy), 0);
}

TEST_F(PgeSession, RestoreTakesTheAppliedCopyUnlessAskedForTheInitial)
{
    SettingsSession *session = Session();
    auto copies = [&] { return session->current.document->devmode.dm.dmCopies; };
    session->initial.document->devmode.dm.dmCopies = 1;
    session->current.document->devmode.dm.dmCopies = 5;
    pge_RestoreSettings(session, 0);
    EXPECT_EQ(copies(), 1) << "nothing applied yet: the initial copy";

    // From here on the three copies differ: initial has 1, applied gets 7 and current moves on to
    // 9, so the number read back tells which copy was restored.
    session->current.document->devmode.dm.dmCopies = 7;
    ASSERT_EQ(pge_CommitSettings(session), 1);
    EXPECT_EQ(session->applied.document->devmode.dm.dmCopies, 7);
    session->current.document->devmode.dm.dmCopies = 9;
    pge_RestoreSettings(session, 0);
    EXPECT_EQ(copies(), 7);
    pge_RestoreSettings(session, 1);
    EXPECT_EQ(copies(), 1);
    pge_RestoreSettings(nullptr, 1);
    EXPECT_EQ(pge_CommitSettings(nullptr), 0);
}

TEST_F(PgeSession, WindowsReachTheirSessionThroughTheUserSlot)
{
    HWND page = OpenPage();
    EXPECT_EQ(pge_GetWindowSession(page), Session());
    EXPECT_EQ(pge_GetSheetState(page), Sheet());
    EXPECT_EQ(pge_GetSheetState(Owner()), nullptr) << "a window without a session";
    EXPECT_EQ(pge_GetSheetState(nullptr), nullptr);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    EXPECT_EQ(pge_GetCurrentSettings(page, &document, &device), 1);
    EXPECT_EQ(document, Session()->current.document);
    EXPECT_EQ(device, Session()->current.device);
    EXPECT_EQ(pge_GetOriginalSettings(page, &document, &device), 1);
    EXPECT_EQ(document, Session()->initial.document);
    // Both output pointers are required; one null is enough for a refusal.
    EXPECT_EQ(pge_GetCurrentSettings(page, &document, nullptr), 0);
    EXPECT_EQ(pge_GetCurrentSettings(Owner(), &document, &device), 0);

    MessageContext context = World().Context(page, kPage);
    Session()->current.tmbLength = 3;
    // pair only borrows the session's blocks, as the equal document pointers show, so it must not
    // be freed. The length 3 is a marker without three bytes behind it, and is set back to 0
    // afterwards.
    SettingsCopy pair = {};
    EXPECT_EQ(pge_GetCurrentSettingsCopy(&context, &pair), 1);
    EXPECT_EQ(pair.document, Session()->current.document);
    EXPECT_EQ(pair.tmbLength, 3u);
    Session()->current.tmbLength = 0;
}

TEST_F(PgeSession, TheCoreAsksTheOwnersSheetForTheUnitOptions)
{
    HWND page = OpenPage();
    INT units[2] = {-1, -1};
    ASSERT_EQ(cst_GetUnitOptions(page, units), 1);
    // The sheet is asked directly as well, so the test fixes that both ways agree and not which
    // units they give.
    INT own[2] = {-1, -1};
    ASSERT_EQ(uut_GetUnitOptions(Sheet(), own), 1);
    EXPECT_EQ(units[0], own[0]);
    EXPECT_EQ(units[1], own[1]);
    EXPECT_EQ(cst_GetUnitOptions(Owner(), units), 0) << "a window without a sheet has none";
}

} // namespace
