// Two device sheets open at once, on two threads, each answered by its own
// user script: the monochrome sample in account mode 0 (the typed user name
// holds 20 characters) and a second printer of it in account mode 1 (the
// account's user name holds 16). Each sheet keeps its own user-id limit, so a
// name typed past it is cut there and not in the other.
#include "dvp_testing.h"

#include "itm.h"

#include "plt/desktop.h"
#include "plt/user.h"
#include "plt/window.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const char16_t kAccounts[] = u"brenna Mono Accounts";

// Where the two scripts meet: each "picture" line waits until the other
// sheet's script has come to its own (or a while has passed).
struct Rendezvous {
    std::mutex lock;
    std::condition_variable met;
    int arrived = 0;
};
Rendezvous g_meet;

bool MeetTheOtherSheet(const std::string &, const PltPicture &, std::string *reason)
{
    std::unique_lock<std::mutex> hold(g_meet.lock);
    int round = g_meet.arrived / 2;
    ++g_meet.arrived;
    g_meet.met.notify_all();
    if (g_meet.met.wait_for(hold, std::chrono::seconds(60), [&] { return g_meet.arrived >= 2 * (round + 1); }))
        return true;
    if (reason)
        *reason = "the other sheet never came";
    return false;
}

class DvpTwoSheets : public dvptest::DeviceSheetFixture {
protected:
    void AddMorePrinters() override { ASSERT_TRUE(brtest::AddSamplePrinter(kAccounts, "brk2040")); }
    void SetUp() override
    {
        DeviceSheetFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::u16string name = kAccounts;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &accounts_, &all));
        BYTE id[STO_PRNID_BYTES] = {};
        ASSERT_TRUE(sto_GetPrnIdForWrite(accounts_, id));
        // The second printer's administrator set it to account mode 1 (the user's own accounts).
        ModelSession *model = ddd_OpenSession(accounts_);
        ASSERT_NE(model, nullptr);
        auto device = std::make_unique<DeviceSettings>();
        ASSERT_TRUE(dmv_LoadDeviceSettings(accounts_, device.get(), model));
        ValueSlot mode = {};
        mode.raw = 1;
        EXPECT_EQ(itm_SetValue(ITEM_ACCOUNT_MODE, nullptr, device.get(), ITEM_TYPE_BYTE, 1, &mode), ITM_STATUS_OK);
        EXPECT_TRUE(dmv_SaveDeviceSettings(accounts_, device.get(), model, 1));
        ddd_CloseSession(model);
        g_meet.arrived = 0;
        plt_SetPictureWriter(MeetTheOtherSheet);
    }
    void TearDown() override
    {
        plt_SetPictureWriter(nullptr);
        if (accounts_)
            ClosePrinter(accounts_);
        DeviceSheetFixture::TearDown();
    }
    struct Outcome {
        LONG answer = 0;
        std::string reason;  // a script the thread could not take
    };
    // Runs the printer's device sheet on the calling thread with its own
    // script and an owner window of its own.
    static void RunOnThisThread(HANDLE printer, const std::string &script, Outcome *outcome)
    {
        if (!plt_SetThreadDesktopScript(script, &outcome->reason))
            return;
        HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        ShowWindow(owner, SW_SHOW);
        DEVICEPROPERTYHEADER header = {};
        header.cbSize = sizeof header;
        header.hPrinter = printer;
        DWORD result = 0;
        outcome->answer = ui_CallCommonPropertySheet(owner, DrvDevicePropertySheets, (LPARAM)&header, &result);
        DestroyWindow(owner);
        plt_EndThreadDesktopScript();
    }
    HANDLE accounts_ = nullptr;
};

TEST_F(DvpTwoSheets, EachSheetCutsTheUserIdAtItsOwnLimit)
{
    // Both sheets show their typed-name edit before either types, and both
    // have typed before either closes.
    const std::string script = "dialog 3580\n"
                               "select 1061 Typed name\n"
                               "picture both-open\n"
                               "type 1343 abcdefghijklmnopqrstuvwxy\n"
                               "picture both-typed\n"
                               "ok\n";
    Outcome own, accounts;
    std::thread second([&] { RunOnThisThread(accounts_, script, &accounts); });
    RunOnThisThread(Printer(true), script, &own);
    second.join();
    EXPECT_EQ(own.reason, "");
    EXPECT_EQ(accounts.reason, "");
    EXPECT_EQ(own.answer, CPSUI_OK);
    EXPECT_EQ(accounts.answer, CPSUI_OK);
    EXPECT_EQ(g_meet.arrived, 4) << "both sheets were open at both meetings";
    EXPECT_EQ(Trouble(), "");

    auto stored = Stored(true);
    EXPECT_EQ(Word(stored.get(), ITEM_USER_ID_MODE), 7);
    EXPECT_EQ(Text(stored.get(), ITEM_USER_NAME), u"abcdefghijklmnopqrst") << "cut at 20 on the first sheet";

    ModelSession *model = ddd_OpenSession(accounts_);
    ASSERT_NE(model, nullptr);
    auto device = std::make_unique<DeviceSettings>();
    ASSERT_TRUE(dmv_LoadDeviceSettings(accounts_, device.get(), model));
    ddd_CloseSession(model);
    EXPECT_EQ(Word(device.get(), ITEM_ACCOUNT_USER_ID_MODE), 7);
    EXPECT_EQ(Text(device.get(), ITEM_ACCOUNT_USER_NAME), u"abcdefghijklmnop") << "cut at 16 on the second sheet";
}

} // namespace
