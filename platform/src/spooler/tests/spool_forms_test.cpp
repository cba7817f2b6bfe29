// Forms: the built-in table in DMPAPER order, user forms that persist, and the
// refusals (built-in forms, bad sizes and names, rights).
#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utf16.h"

#include <vector>

namespace {

using brtest::W;

// Checks the form calls through a full-access handle, admin_, which makes the changes, and a
// handle opened without defaults, use_, which lists the forms. Enum fetches the list in two steps,
// sizing and then filling, and Form builds a record to pass in. Both deal in records that only
// point at their names, so the buffer or string behind them must stay alive as long as the record
// is used. The built-in forms fill the first 118 places, so a test that adds one form finds it at
// index 118.
class SpoolFormsTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(plt_AddTestPrinter(name_, W("brenna test"), W("test.ddd")));
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name_.data(), &admin_, &all));
        // Null defaults give a handle that can list forms but not add them; the rights check near
        // the end relies on that.
        ASSERT_TRUE(OpenPrinterW(name_.data(), &use_, nullptr));
    }
    void TearDown() override
    {
        ClosePrinter(admin_);
        ClosePrinter(use_);
        RootFixture::TearDown();
    }
    // The returned records are copies, but their pName pointers still lead into buf. Filling the
    // same buf again makes the names of an earlier result invalid.
    std::vector<FORM_INFO_1W> Enum(std::vector<BYTE> &buf)
    {
        DWORD needed = 0, returned = 0;
        // The built-in forms keep the list from ever being empty, so a call without a buffer has
        // to fail.
        EXPECT_FALSE(EnumFormsW(use_, 1, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        buf.assign(needed, 0);
        EXPECT_TRUE(EnumFormsW(use_, 1, buf.data(), needed, &needed, &returned));
        auto *f = reinterpret_cast<FORM_INFO_1W *>(buf.data());
        return std::vector<FORM_INFO_1W>(f, f + returned);
    }
    FORM_INFO_1W Form(std::u16string &name, LONG cx, LONG cy)
    {
        // The imageable area covers the whole sheet by default; a test that wants margins sets
        // them afterwards.
        return FORM_INFO_1W{FORM_USER, name.data(), SIZEL{cx, cy}, RECTL{0, 0, cx, cy}};
    }

    std::u16string name_ = W("Forms Printer");
    HANDLE admin_ = nullptr, use_ = nullptr;
};

TEST_F(SpoolFormsTest, BuiltinFormsStandInDmpaperOrderWithTheirSizes)
{
    std::vector<BYTE> buf;
    std::vector<FORM_INFO_1W> forms = Enum(buf);
    ASSERT_EQ(forms.size(), 118u);
    struct Case {
        int index;  // DMPAPER value
        const char *name;
        LONG cx, cy;
    };
    // Sizes are in thousandths of a millimetre: Letter is 8.5 inches wide, and 8.5 times 25.4 mm
    // is 215.9 mm, or 215900.
    const Case cases[] = {
        {1, "Letter", 215900, 279400},
        {5, "Legal", 215900, 355600},
        {7, "Executive", 184150, 266700},
        {8, "A3", 297000, 420000},
        {9, "A4", 210000, 297000},
        {11, "A5", 148000, 210000},
        {12, "B4 (JIS)", 257000, 364000},
        {13, "B5 (JIS)", 182000, 257000},
        {20, "Envelope #10", 104775, 241300},
        {27, "Envelope DL", 110000, 220000},
        {28, "Envelope C5", 162000, 229000},
        {37, "Envelope Monarch", 98425, 190500},
        {43, "Japanese Postcard", 100000, 148000},
        {66, "A2", 420000, 594000},
        {70, "A6", 105000, 148000},
        {71, "Japanese Envelope Kaku #2", 240000, 332000},
        {88, "B6 (JIS)", 128000, 182000},
        {118, "PRC Envelope #10 Rotated", 458000, 324000},
    };
    for (const Case &c : cases) {
        // DMPAPER values start at 1 and the list at 0, so A4 with value 9 is forms[8].
        const FORM_INFO_1W &f = forms[c.index - 1];
        EXPECT_EQ(brtest::U8(f.pName), c.name) << c.index;
        EXPECT_EQ(f.Flags, static_cast<DWORD>(FORM_BUILTIN)) << c.name;
        EXPECT_EQ(f.Size.cx, c.cx) << c.name;
        EXPECT_EQ(f.Size.cy, c.cy) << c.name;
        EXPECT_EQ(f.ImageableArea.right, c.cx) << c.name;
        EXPECT_EQ(f.ImageableArea.bottom, c.cy) << c.name;
    }
}

TEST_F(SpoolFormsTest, GetFormFollowsTheBufferProtocolAndMatchesWithoutCase)
{
    std::u16string a4 = W("a4");
    DWORD needed = 0;
    // A value no call returns is set first, so that the check below proves that the failing call
    // set the error itself.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetFormW(use_, a4.data(), 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The record is followed by its name: "A4" and a terminator are 3 units of 2 bytes, which
    // gives the 6.
    EXPECT_EQ(needed, sizeof(FORM_INFO_1W) + 6);
    std::vector<BYTE> buf(needed + 1, 0xcc);
    EXPECT_FALSE(GetFormW(use_, a4.data(), 1, buf.data(), needed - 1, &needed));
    ASSERT_TRUE(GetFormW(use_, a4.data(), 1, buf.data(), needed, &needed));
    // The guard byte beyond the reported size must survive the call that fits exactly.
    EXPECT_EQ(buf[needed], 0xcc);
    auto *f = reinterpret_cast<FORM_INFO_1W *>(buf.data());
    // The name comes back as the table spells it, not as the caller asked for it.
    EXPECT_EQ(std::u16string(f->pName), W("A4"));
    EXPECT_EQ(f->Size.cx, 210000);

    std::u16string none = W("No Such Form");
    SetLastError(0xdeadbeef);
    // The buffer is large enough for a form here, so the name is the only reason to fail.
    EXPECT_FALSE(GetFormW(use_, none.data(), 1, buf.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
}

TEST_F(SpoolFormsTest, UserFormsAreAddedChangedDeletedAndPersist)
{
    std::u16string slot = W("User defined size 1");
    FORM_INFO_1W form = Form(slot, 100000, 150000);
    // Margins that differ on each axis show that the area is stored as given; one derived from the
    // size would have left 0 and bottom 150000.
    form.ImageableArea = RECTL{4000, 5000, 96000, 145000};
    ASSERT_TRUE(AddFormW(admin_, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
    SetLastError(0xdeadbeef);
    // The same name cannot be added twice; changing a form is left to SetFormW.
    EXPECT_FALSE(AddFormW(admin_, 1, reinterpret_cast<LPBYTE>(&form)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // Everything checked from here on has to come back after the reset.
    plt_ResetForTest();

    std::vector<BYTE> buf;
    std::vector<FORM_INFO_1W> forms = Enum(buf);
    // The 118 built-in forms plus the new one, which stands last.
    ASSERT_EQ(forms.size(), 119u);
    EXPECT_EQ(std::u16string(forms[118].pName), slot);
    EXPECT_EQ(forms[118].Flags, static_cast<DWORD>(FORM_USER));
    EXPECT_EQ(forms[118].ImageableArea.left, 4000);
    EXPECT_EQ(forms[118].ImageableArea.bottom, 145000);

    FORM_INFO_1W bigger = Form(slot, 297000, 420000);
    std::u16string lower = W("user defined size 1");
    // The form is looked up by the lower-case name, which must not replace the stored spelling.
    ASSERT_TRUE(SetFormW(admin_, lower.data(), 1, reinterpret_cast<LPBYTE>(&bigger)));
    forms = Enum(buf);
    EXPECT_EQ(std::u16string(forms[118].pName), slot);  // keeps its spelling
    EXPECT_EQ(forms[118].Size.cy, 420000);

    ASSERT_TRUE(DeleteFormW(admin_, slot.data()));
    EXPECT_EQ(Enum(buf).size(), 118u);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeleteFormW(admin_, slot.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
    SetLastError(0xdeadbeef);
    // Setting a form that is gone does not create it again; it fails like the delete above.
    EXPECT_FALSE(SetFormW(admin_, slot.data(), 1, reinterpret_cast<LPBYTE>(&bigger)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
}

TEST_F(SpoolFormsTest, BuiltinFormsCannotBeChangedOrDeleted)
{
    std::u16string letter = W("Letter");
    // The size is small but valid, so the refusals below come from the form being built in.
    FORM_INFO_1W form = Form(letter, 1000, 1000);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetFormW(admin_, letter.data(), 1, reinterpret_cast<LPBYTE>(&form)));
    // A built-in form is known but fixed, hence a different error from the ERROR_INVALID_FORM_NAME
    // that an unknown name gives.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeleteFormW(admin_, letter.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(AddFormW(admin_, 1, reinterpret_cast<LPBYTE>(&form)));
    // A built-in name counts as taken, just like that of a user form.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(SpoolFormsTest, BadFormsAndMissingRightsAreRefused)
{
    std::u16string name = W("Custom"), empty;
    // 64 characters are already too many for a form name.
    std::u16string tooLong(64, u'x');
    struct Case {
        const char *what;
        FORM_INFO_1W form;
        DWORD error;
    };
    // The two area cases keep a valid sheet of 100 by 100, so only the rectangle is wrong: left 60
    // lies beyond right 40, or left is negative. The name cases keep a valid size for the same
    // reason.
    const Case cases[] = {
        {"zero width", {0, name.data(), {0, 100}, {0, 0, 0, 100}}, ERROR_INVALID_FORM_SIZE},
        {"negative height", {0, name.data(), {100, -5}, {0, 0, 100, 0}}, ERROR_INVALID_FORM_SIZE},
        {"area inverted", {0, name.data(), {100, 100}, {60, 0, 40, 100}}, ERROR_INVALID_FORM_SIZE},
        {"area negative", {0, name.data(), {100, 100}, {-1, 0, 100, 100}}, ERROR_INVALID_FORM_SIZE},
        {"no name", {0, nullptr, {100, 100}, {0, 0, 100, 100}}, ERROR_INVALID_FORM_NAME},
        {"empty name", {0, empty.data(), {100, 100}, {0, 0, 100, 100}}, ERROR_INVALID_FORM_NAME},
        {"name too long", {0, tooLong.data(), {100, 100}, {0, 0, 100, 100}}, ERROR_INVALID_FORM_NAME},
    };
    for (const Case &c : cases) {
        // The cases are const while AddFormW takes a plain pointer, so each call gets its own
        // copy.
        FORM_INFO_1W f = c.form;
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(AddFormW(admin_, 1, reinterpret_cast<LPBYTE>(&f))) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // This form is valid, so the next two refusals come from the handle's rights and from the
    // level alone.
    FORM_INFO_1W ok = Form(name, 100, 100);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(AddFormW(use_, 1, reinterpret_cast<LPBYTE>(&ok)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(AddFormW(admin_, 2, reinterpret_cast<LPBYTE>(&ok)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolFormsTest, TheServerHandleSeesTheSameForms)
{
    HANDLE server = nullptr;
    PRINTER_DEFAULTSW d{nullptr, nullptr, SERVER_ALL_ACCESS};
    // A null printer name opens the print server itself instead of a printer.
    ASSERT_TRUE(OpenPrinterW(nullptr, &server, &d));
    std::u16string name = W("Server Form");
    FORM_INFO_1W f = Form(name, 5000, 5000);
    ASSERT_TRUE(AddFormW(server, 1, reinterpret_cast<LPBYTE>(&f)));
    std::vector<BYTE> buf;
    // The form was added through the server but is listed through the printer handle, so there is
    // one set of forms for both.
    EXPECT_EQ(Enum(buf).size(), 119u);
    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetPrinterW(server, 2, nullptr, 0, &needed));  // not a printer
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    ClosePrinter(server);
}

} // namespace
