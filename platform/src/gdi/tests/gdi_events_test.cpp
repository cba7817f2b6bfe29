// The GDI host's document events: which event comes where in a printer
// context's life, with what input and output, how each answer acts on its
// call, and that the events can be served from a test or turned off.
#include "gdi_log_driver_testing.h"

#include <winddiui.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using brtest::LogDevice;

// No drawing entries are added, so the table holds the device entries that creating and deleting a
// context need; the tests below look at events and at the host's log.
BOOL APIENTRY EnableDriver(ULONG, ULONG, DRVENABLEDATA *data)
{
    return brtest::LogEnableTable(data, {});
}

// What the served configuration module saw and answers.
struct Seen {
    int event;
    bool dc;          // a device context was given
    ULONG inSize, outSize;
    // Whether a buffer was passed, kept apart from its size; the pointers themselves are not
    // stored, as they need not outlive the call.
    bool in, out;
};
// The event function has no parameter for test data, so what it sees and how it answers go through
// these globals, which SetUp resets.
std::vector<Seen> g_seen;
// No event has the number 0, so 0 lets them all succeed.
int g_fail = 0;  // the event that answers -1
// It has static storage, so the address given out at CREATEDCPRE still holds when CREATEDCPOST is
// called.
DEVMODEW g_handed{};  // the DEVMODE CREATEDCPRE hands out when set
bool g_hand = false;
bool g_postSawHanded = false;
std::u16string g_document;

// Notes the call before anything else, so a call that is then answered with failure still shows up
// in g_seen.
int WINAPI ServedEvents(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    EXPECT_NE(printer, nullptr);
    g_seen.push_back(Seen{event, dc != nullptr, inSize, outSize, in != nullptr, out != nullptr});
    // The output is a slot for a DEVMODE pointer, not a DEVMODE: the module writes an address into
    // it.
    if (event == DOCUMENTEVENT_CREATEDCPRE && g_hand && out)
        *static_cast<PDEVMODEW *>(out) = &g_handed;
    // The input is again a pointer to a pointer. Addresses are compared, so a copy with equal
    // contents would not pass.
    if (event == DOCUMENTEVENT_CREATEDCPOST && in)
        g_postSawHanded = *static_cast<PDEVMODEW *>(in) == &g_handed;
    // STARTDOC passes the address of a DOCINFOW pointer, hence two steps to the name. The text is
    // copied, since the structure belongs to the caller of StartDoc.
    if (event == DOCUMENTEVENT_STARTDOC && in) {
        const DOCINFOW *info = *static_cast<const DOCINFOW *const *>(in);
        g_document = info->lpszDocName;
    }
    // Success is 1 and failure -1; the host's log shows the same number after the arrow.
    return event == g_fail ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

class GdiEvents : public brtest::RootFixture {
protected:
    // The order matters: the printer must exist before its driver information can be read, and
    // that information names the configuration file under which ServedEvents is registered.
    void SetUp() override
    {
        RootFixture::SetUp();
        // The device settings are one global for all tests on the logging driver, so another
        // test's values are put back to the defaults here.
        brtest::g_logDevice = LogDevice{};
        ASSERT_TRUE(plt_AddTestPrinter(u"Logger", u"brenna logger", u"test.ddd")) << GetLastError();
        plt_GdiHostServeDriver(brtest::kLogDriverPath, EnableDriver);
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Logger"), &printer, nullptr));
        DWORD needed = 0;
        // This call has no buffer and just reports the size needed, so its result is not checked;
        // the second call must succeed.
        GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
        // The path is copied because pConfigFile points into the local buffer, while TearDown and
        // the last part of one test still need it.
        config_ = reinterpret_cast<const DRIVER_INFO_2W *>(buffer.data())->pConfigFile;
        ClosePrinter(printer);
        plt_GdiHostServeEvents(config_.c_str(), ServedEvents);
        // Cleared last, so that nothing from the setup counts as seen by the test.
        g_seen.clear();
        g_fail = 0;
        g_hand = false;
        g_postSawHanded = false;
        plt_GdiHostClearLog();
    }
    // Runs even when a test stops at a failed ASSERT, so a test may leave a host switch changed.
    // The switches and the served functions belong to the host and would otherwise carry over to
    // the next test.
    void TearDown() override
    {
        plt_GdiHostServeEvents(config_.c_str(), nullptr);
        plt_GdiHostEnableEvents(true);
        plt_GdiHostLogEscapeBytes(false);
        plt_GdiHostLogDrawCalls(false);
        plt_GdiHostServeDriver(brtest::kLogDriverPath, nullptr);
        RootFixture::TearDown();
    }
    // Reduces the record to the event numbers in call order, so a whole life of a context compares
    // with one list.
    std::vector<int> Events() const
    {
        std::vector<int> events;
        for (const Seen &s : g_seen)
            events.push_back(s.event);
        return events;
    }
    std::u16string config_;
};

// The result keeps the pointer it is given, so the name must outlive it; the callers pass
// literals.
DOCINFOW Doc(LPCWSTR name)
{
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name;
    return doc;
}

TEST_F(GdiEvents, ADocumentOfTwoPagesCallsEveryEventInGdisOrder)
{
    HDC dc = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc = Doc(u"Report");
    ASSERT_GT(StartDocW(dc, &doc), 0);
    for (int page = 0; page < 2; page++) {
        ASSERT_EQ(StartPage(dc), 1);
        ASSERT_EQ(EndPage(dc), 1);
    }
    ASSERT_EQ(EndDoc(dc), 1);
    // Reset comes after EndDoc here, so its two events stand between ENDDOCPOST and DELETEDC in
    // the list.
    ASSERT_NE(ResetDCW(dc, nullptr), nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    // Thirteen events: a page pair for each of the two pages, and one PRE and one POST around
    // creation and reset. StartDoc and EndDoc also have a POST event, a page has none.
    const std::vector<int> expected = {
        DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST, DOCUMENTEVENT_STARTDOC,   DOCUMENTEVENT_STARTDOCPOST,
        DOCUMENTEVENT_STARTPAGE,   DOCUMENTEVENT_ENDPAGE,      DOCUMENTEVENT_STARTPAGE,  DOCUMENTEVENT_ENDPAGE,
        DOCUMENTEVENT_ENDDOC,      DOCUMENTEVENT_ENDDOCPOST,   DOCUMENTEVENT_RESETDCPRE, DOCUMENTEVENT_RESETDCPOST,
        DOCUMENTEVENT_DELETEDC};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(g_document, u"Report");
    // CREATEDCPRE has no device context yet, a DOCEVENT_CREATEDCPRE input and a
    // DEVMODE slot; CREATEDCPOST without a handed-out DEVMODE gets no input.
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_FALSE(g_seen[0].dc);
    EXPECT_EQ(g_seen[0].inSize, sizeof(DOCEVENT_CREATEDCPRE));
    EXPECT_EQ(g_seen[0].outSize, sizeof(PDEVMODEW));
    EXPECT_TRUE(g_seen[1].dc);
    EXPECT_FALSE(g_seen[1].in);
    // Index 2 is STARTDOC; from there on, DELETEDC included, the context must still be given.
    for (size_t i = 2; i < g_seen.size(); i++)
        EXPECT_TRUE(g_seen[i].dc) << plt_DocumentEventName(g_seen[i].event);
    // A log line holds the event's name without its prefix and the answer, here 1 for success.
    auto log = plt_GdiHostLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "DrvDocumentEvent STARTDOC -> 1"), log.end());
}

TEST_F(GdiEvents, AHandedOutDevmodeComesBackAtCreateDcPost)
{
    // Beyond its size the DEVMODE stays zero; the test follows its address, not its settings.
    g_handed.dmSize = sizeof(DEVMODEW);
    g_hand = true;
    HDC dc = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(g_postSawHanded);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiEvents, EachFailedEventActsOnItsCall)
{
    struct Case {
        int event;
        const char *what;
    };
    // The text says what the failed event must lead to and is printed with a failed check, as all
    // cases share the same lines.
    const Case cases[] = {
        {DOCUMENTEVENT_CREATEDCPRE, "CreateDC fails"},
        {DOCUMENTEVENT_STARTDOC, "StartDoc fails before the spool job"},
        {DOCUMENTEVENT_STARTDOCPOST, "StartDoc fails and the document is aborted"},
        {DOCUMENTEVENT_STARTPAGE, "StartPage fails"},
        {DOCUMENTEVENT_ENDPAGE, "EndPage ends the page and answers SP_ERROR"},
        {DOCUMENTEVENT_ENDDOC, "EndDoc ends the document and answers SP_ERROR"},
        {DOCUMENTEVENT_RESETDCPRE, "ResetDC fails"},
    };
    for (const Case &c : cases) {
        g_fail = c.event;
        // Emptied for each case, so that Events().back() below cannot come from the case before.
        g_seen.clear();
        HDC dc = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
        // A refused creation must leave no context behind in the host, and there is nothing to
        // delete, so the case ends here.
        if (c.event == DOCUMENTEVENT_CREATEDCPRE) {
            EXPECT_EQ(dc, nullptr) << c.what;
            EXPECT_EQ(plt_GdiHostDcCount(), 0u) << c.what;
            continue;
        }
        ASSERT_NE(dc, nullptr) << c.what;
        DOCINFOW doc = Doc(u"d");
        int started = StartDocW(dc, &doc);
        // The state right after StartDoc; the branches that go on to pages read it again after
        // each step.
        PltDcInfo info{};
        ASSERT_TRUE(plt_GetDcInfo(dc, &info));
        // Both make StartDoc fail and leave no open document. At STARTDOCPOST the document has
        // already begun, so it has to be undone and ABORTDOC is the last event seen.
        if (c.event == DOCUMENTEVENT_STARTDOC || c.event == DOCUMENTEVENT_STARTDOCPOST) {
            EXPECT_EQ(started, SP_ERROR) << c.what;
            EXPECT_FALSE(info.inDocument) << c.what;
            if (c.event == DOCUMENTEVENT_STARTDOCPOST) {
                EXPECT_EQ(Events().back(), DOCUMENTEVENT_ABORTDOC) << c.what;
            }
        } else if (c.event == DOCUMENTEVENT_RESETDCPRE) {
            // The reset is tried inside an open document. That AbortDoc still answers 1 shows that
            // the failed reset left context and document usable.
            EXPECT_EQ(ResetDCW(dc, nullptr), nullptr) << c.what;
            EXPECT_EQ(AbortDoc(dc), 1);
        } else {
            ASSERT_GT(started, 0) << c.what;
            // STARTPAGE, ENDPAGE and ENDDOC get here. The first must leave no page open, the other
            // two go on to EndPage.
            int page = StartPage(dc);
            if (c.event == DOCUMENTEVENT_STARTPAGE) {
                EXPECT_EQ(page, SP_ERROR) << c.what;
                ASSERT_TRUE(plt_GetDcInfo(dc, &info));
                EXPECT_FALSE(info.inPage) << c.what;
            } else {
                // With ENDPAGE failing the answer is SP_ERROR, yet the page is closed all the
                // same, so inPage is false in both cases.
                EXPECT_EQ(EndPage(dc), c.event == DOCUMENTEVENT_ENDPAGE ? SP_ERROR : 1) << c.what;
                ASSERT_TRUE(plt_GetDcInfo(dc, &info));
                EXPECT_FALSE(info.inPage) << c.what;
            }
            // EndDoc works after a failed StartPage or EndPage. When ENDDOC itself fails, the
            // error is reported but the document is closed.
            EXPECT_EQ(EndDoc(dc), c.event == DOCUMENTEVENT_ENDDOC ? SP_ERROR : 1) << c.what;
            ASSERT_TRUE(plt_GetDcInfo(dc, &info));
            EXPECT_FALSE(info.inDocument) << c.what;
        }
        // Whatever failed before, the context can be deleted, and DELETEDC is the last event.
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(Events().back(), DOCUMENTEVENT_DELETEDC) << c.what;
    }
}

TEST_F(GdiEvents, TurnedOffOrWithoutAModuleNoEventIsCalled)
{
    plt_GdiHostEnableEvents(false);
    HDC dc = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(g_seen.empty());
    // Events go back on, so that the second half tests the missing module and not the switch.
    plt_GdiHostEnableEvents(true);
    // The printer's configuration file is no module of this root: nothing is
    // called and nothing logged.
    plt_GdiHostServeEvents(config_.c_str(), nullptr);
    dc = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(g_seen.empty());
    // The log has not been cleared since SetUp, so this covers both contexts made above.
    for (const std::string &line : plt_GdiHostLog())
        EXPECT_EQ(line.find("DrvDocumentEvent"), std::string::npos) << line;
}

TEST_F(GdiEvents, EscapeBytesAreLoggedOnRequest)
{
    HDC dc = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Switched on and cleared after CreateDC, so the log holds nothing but the escape's lines.
    plt_GdiHostLogEscapeBytes(true);
    plt_GdiHostClearLog();
    const BYTE in[] = {0x01, 0xab};
    ExtEscape(dc, 0x5020, sizeof in, reinterpret_cast<LPCSTR>(in), 0, nullptr);
    auto log = plt_GdiHostLog();
    // One line for the escape and one for its input. Bytes are two lower-case hex digits each, so
    // 0x01 and 0xab give "01 ab".
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "  in 01 ab");
    EXPECT_TRUE(DeleteDC(dc));
    // A known number gives the name without its prefix, an unknown one the number itself.
    EXPECT_EQ(plt_DocumentEventName(13), "STARTDOCPOST");
    EXPECT_EQ(plt_DocumentEventName(99), "EVENT 99");
}

// The drawing calls on a printer context, decoded on request before the
// driver's calls; a memory context's drawing is not the printer's.
TEST_F(GdiEvents, DrawingCallsAreLoggedOnRequest)
{
    HDC dc = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc = Doc(u"Calls");
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    LOGFONTW lf{};
    lf.lfHeight = -100;
    lf.lfWeight = 700;
    lf.lfEscapement = 450;
    const char16_t face[] = u"Arial";
    // Six characters: the five letters of the name and its terminator.
    std::copy(face, face + 6, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HPEN pen = CreatePen(PS_SOLID, 6, RGB(255, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font), oldPen = SelectObject(dc, pen);
    // A COLORREF keeps red in its lowest byte, but the log writes red, green, blue: this colour
    // must appear as #0080FF.
    SetTextColor(dc, RGB(0, 0x80, 0xff));
    const POINT square[4] = {{1, 2}, {30, 2}, {30, 40}, {1, 40}};

    TextOutW(dc, 5, 6, u"off", 3);
    Polygon(dc, square, 4);
    // rfind with position 0 finds a match at the start of the line alone, so this asks that no
    // line begins with a drawing call's name.
    for (const std::string &line : plt_GdiHostLog())
        EXPECT_TRUE(line.rfind("TextOut", 0) != 0 && line.rfind("ExtTextOutW", 0) != 0 &&
                    line.rfind("Polygon", 0) != 0)
            << "logged while off: " << line;

    plt_GdiHostLogDrawCalls(true);
    plt_GdiHostClearLog();
    TextOutW(dc, 120, 340, u"Draft", 5);
    Polygon(dc, square, 4);
    // The count is 2, so just the first two corners of the square may be logged.
    Polyline(dc, square, 2);
    Rectangle(dc, 10, 20, 110, 220);
    // The stock pen draws nothing; the ellipse must then say "no pen" instead of a width and
    // colour.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 10, 10, 200, 200);
    HDC memory = CreateCompatibleDC(nullptr);
    Rectangle(memory, 0, 0, 5, 5);
    DeleteDC(memory);
    plt_GdiHostLogDrawCalls(false);
    std::vector<std::string> calls;
    // The driver's own calls are logged with names that begin with Drv; dropping them leaves the
    // decoded calls.
    for (const std::string &line : plt_GdiHostLog())
        if (line.rfind("Drv", 0) != 0)
            calls.push_back(line);
    // TextOutW appears as ExtTextOutW with font and text colour, the outlines with the selected
    // pen. The rectangle on the memory context must be absent.
    const std::vector<std::string> expected = {
        "ExtTextOutW 120, 340 \"Draft\" font \"Arial\" -100 weight 700 escapement 450 colour #0080FF",
        "Polygon (1, 2) (30, 2) (30, 40) (1, 40) pen 6 #FF0000",
        "Polyline (1, 2) (30, 2) pen 6 #FF0000",
        "Rectangle 10, 20, 110, 220 pen 6 #FF0000",
        "Ellipse 10, 10, 200, 200 no pen",
    };
    EXPECT_EQ(calls, expected);

    // The old objects go back first, because GDI does not free a pen that is still selected into a
    // context.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(font);
    DeleteObject(pen);
    EndPage(dc);
    EndDoc(dc);
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace
