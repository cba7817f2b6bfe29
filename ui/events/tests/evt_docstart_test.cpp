// The document events that hand over the job data: the escapes each event
// sends through the host on a sample printer and the answers it gives, the
// resend at RESETDCPOST, the DEVMODE of CREATEDCPRE, and the user name and
// ANSI fitting of the job information.
#include "events/evt_docevent.h"

#include "evt_testing.h"
#include "plt/gdihost.h"
#include "plt/root.h"

#include <winddiui.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Most of the expected lists come from driving a device context through the GDI calls of a print
// job and reading back, event by event, the escapes and answers the host has logged. The fixture
// clears that log after opening its own printer handle, so a list holds only what the test caused.
// The log is read after DeleteDC, so that the last event is in it too. The other tests call the
// event functions directly, with the fixture's printer handle where one is needed.
const char16_t *const kPrinter = brtest::kEvtPrinter;

class EvtDocStart : public brtest::EvtSettingsFixture {
protected:
    void SetUp() override
    {
        EvtSettingsFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so its failure has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // OpenPrinterW takes a pointer to non-const text, so the constant name is copied.
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        plt_GdiHostClearLog();
    }
    void TearDown() override
    {
        // Still null when SetUp stopped early.
        if (printer_)
            ClosePrinter(printer_);
        EvtSettingsFixture::TearDown();
    }
    static std::map<std::string, std::vector<std::string>> EscapesByEvent() { return brtest::EscapesByEvent(); }
    HANDLE printer_ = nullptr;
};

DOCINFOW Doc(LPCWSTR name)
{
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    // Only the pointer is kept, so the name must outlive the structure.
    doc.lpszDocName = name;
    return doc;
}

using Codes = std::vector<std::string>;

TEST_F(EvtDocStart, EachEventSendsItsEscapesInOrder)
{
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc = Doc(u"Escapes");
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_EQ(StartPage(dc), 1);
    ASSERT_EQ(EndPage(dc), 1);
    // This reset comes after StartDoc, which is why RESETDCPOST sends the job data again and a
    // second STARTPAGE list appears.
    ASSERT_NE(ResetDCW(dc, nullptr), nullptr);
    ASSERT_EQ(StartPage(dc), 1);
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    ASSERT_TRUE(DeleteDC(dc));
    auto sent = EscapesByEvent();
    // Shared by two events: STARTDOCPOST sends 502A and then this list, RESETDCPOST just this
    // list. The final "-> 1" is the event's answer.
    const Codes resend = {"5002", "5021", "5100", "5023", "5005", "500B", "5007", "5029", "5021", "-> 1"};
    const std::map<std::string, Codes> expected = {
        {"CREATEDCPRE", {"-> 1"}},
        {"CREATEDCPOST", {"-> 1"}},
        {"STARTDOC", {"5020", "5002", "5028", "5009", "5005", "-> 1"}},
        {"STARTDOCPOST", [&] {
             Codes c = {"502A"};
             c.insert(c.end(), resend.begin(), resend.end());
             return c;
         }()},
        {"STARTPAGE", {"5002", "5010", "-> 1"}},
        {"STARTPAGE 2", {"5002", "5010", "-> 1"}},
        {"RESETDCPRE", {"-> 1"}},
        {"RESETDCPOST", resend},
        {"DELETEDC", {"-> 1"}},
    };
    for (const auto &e : expected)
        EXPECT_EQ(sent[e.first], e.second) << e.first;
}

TEST_F(EvtDocStart, AResetBeforeTheFirstDocumentSendsNothing)
{
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(ResetDCW(dc, nullptr), nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    auto sent = EscapesByEvent();
    // No document was started, so there is nothing to resend and the event only gives its answer.
    EXPECT_EQ(sent["RESETDCPOST"], (Codes{"-> 1"}));
}

TEST_F(EvtDocStart, CreateDcPreHandsOutThePrintersDevmodeWithoutATrailer)
{
    PDEVMODEW handed = nullptr;
    ASSERT_EQ(evt_OnCreateDcPre(printer_, nullptr, &handed), 1);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->dmSize + handed->dmDriverExtra, 1548u) << "setting 387 is off on the sample";
    // The allocation is exactly as long as the two DEVMODE sizes together, so nothing follows the
    // structure. The caller owns it and frees it.
    EXPECT_EQ(GlobalSize(handed), 1548u);
    GlobalFree(handed);
    // Bad input: a short CREATEDCPRE input fails and hands out nothing.
    PDEVMODEW slot = nullptr;
    DOCEVENT_CREATEDCPRE pre{};
    // One byte short of the structure is enough to be refused.
    EXPECT_EQ(DrvDocumentEvent(printer_, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre - 1, &pre, sizeof slot, &slot),
              DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(DrvDocumentEvent(printer_, nullptr, DOCUMENTEVENT_STARTDOCPOST, 0, nullptr, 0, nullptr),
              DOCUMENTEVENT_FAILURE) << "no device context";
}

TEST_F(EvtDocStart, UserNamesAndTheirFallbacks)
{
    struct Case {
        const char *user;
        INT answer;
        std::u16string name;
    };
    // Two cases give the same fallback name with different answers: a blank name still succeeds,
    // while SYSTEM without a default user answers 0.
    const Case cases[] = {
        {"Anna", 1, u"Anna"},
        {"System", 1, u"System"},           // only "SYSTEM" in capitals asks the registry
        {"SYSTEM", 0, u"UnknownUser"},      // no Winlogon default user: the start fails
        {"   ", 1, u"UnknownUser"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetSetting("user", c.user));
        WCHAR buffer[EVT_USER_NAME_UNITS] = {};
        // Goes in as the buffer's capacity and comes back as the number of characters without the
        // terminating zero, 4 for "Anna".
        DWORD length = EVT_USER_NAME_UNITS;
        EXPECT_EQ(evt_GetUserName(buffer, &length), c.answer) << c.user;
        EXPECT_EQ(std::u16string(buffer), c.name) << c.user;
        EXPECT_EQ(length, c.name.size()) << c.user;
    }
}

TEST_F(EvtDocStart, AnsiFittingEmptiesWhatDoesNotFit)
{
    struct Case {
        std::u16string text;
        INT limit;
        std::u16string out;
    };
    const Case cases[] = {
        {std::u16string(63, u'a'), 63, std::u16string(63, u'a')},
        {std::u16string(64, u'a'), 63, u""},
        {u"short", 31, u"short"},
    };
    for (const Case &c : cases) {
        // The buffer starts with a character in it, so an empty result shows that the function
        // wrote it. The limit leaves out the terminating zero: 63 characters fit in 63, and 64 are
        // dropped entirely, not cut.
        WCHAR out[1025] = {u'x'};
        evt_FitToAnsi(c.text.c_str(), out, c.limit);
        EXPECT_EQ(std::u16string(out), c.out) << c.limit;
    }
    WCHAR untouched[4] = {u'k', 0};
    EXPECT_EQ(evt_FitToAnsi(u"long", untouched, 1024), 0);
    EXPECT_EQ(std::u16string(untouched), u"k") << "a limit of 1024 does nothing";
}

} // namespace
