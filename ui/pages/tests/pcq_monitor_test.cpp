// The monitor button as the user presses it on the Basic tab: the model's
// status monitor started on the printer, the warnings when it is not or the
// printer has two-way communication off; and the printer's web page from
// the address the device tells.
#include "pages/tests/bas_testing.h"

#include "pages/bas.h"
#include "pages/pcq.h"

#include "plt/registry.h"
#include "plt/root.h"
#include "plt/user.h"
#include "root_fixture.h"

#include <shellapi.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char16_t kMonitorKey[] = u"SOFTWARE\\brenna\\Status Monitor";
const char16_t kProgram[] = u"C:\\Program Files\\brenna\\brstat.exe";

class MonitorButtonTest : public bastests::PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        Install("brc5150");
        ModelSession *model = ddd_OpenSession(Printer());
        ASSERT_NE(model, nullptr);
        WORD error = 0;
        WCHAR *name = ddd_GetModelName(model, &error);
        ASSERT_NE(name, nullptr);
        model_ = name;
        GlobalFree(name);
        ddd_CloseSession(model);
    }
    // The monitor program as its installation records it: the model's key and
    // the program value (either may be left out), of that type and text.
    void InstallMonitor(bool modelKey, bool program, DWORD type = REG_SZ, const std::u16string &path = kProgram)
    {
        HKEY key = nullptr;
        if (modelKey) {
            std::u16string sub = std::u16string(kMonitorKey) + u"\\Models\\" + model_;
            ASSERT_EQ(plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE, sub.c_str(), true, &key), ERROR_SUCCESS);
            RegCloseKey(key);
        }
        ASSERT_EQ(plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE, kMonitorKey, true, &key), ERROR_SUCCESS);
        if (program) {
            ASSERT_EQ(
                RegSetValueExW(key, u"Program", 0, type, (const BYTE *)path.c_str(), (DWORD)(path.size() + 1) * 2),
                ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    // Two-way communication of the printer switched on or off.
    void SetTwoWay(bool on)
    {
        std::u16string name = bastests::kPrinter;
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
        DWORD needed = 0;
        GetPrinterW(admin, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterW(admin, 2, buffer.data(), needed, &needed));
        PRINTER_INFO_2W *info = (PRINTER_INFO_2W *)buffer.data();
        info->Attributes = on ? info->Attributes | PRINTER_ATTRIBUTE_ENABLE_BIDI
                              : info->Attributes & ~(DWORD)PRINTER_ATTRIBUTE_ENABLE_BIDI;
        EXPECT_TRUE(SetPrinterW(admin, 2, buffer.data(), 0));
        ClosePrinter(admin);
    }
    static std::u16string Text(UINT id)
    {
        WCHAR text[512] = {};
        utl_LoadResourceString(id, text, 512);
        return text;
    }
    std::u16string model_;
};

TEST_F(MonitorButtonTest, StartsTheMonitorAndWarnsAsTheSetupNeeds)
{
    struct Case {
        const char *what;
        bool modelKey, program, twoWay, processFails;
        bool started;  // the program's start was asked for and answered
        UINT warning;  // the box shown, 0 none
        DWORD type = REG_SZ;
        std::u16string path = kProgram;
    };
    const Case cases[] = {
        {"started with two-way communication", true, true, true, false, true, 0},
        {"started without two-way communication", true, true, false, false, true, 9504},
        {"the model has no monitor", false, true, true, false, false, 9502},
        {"no program is named", true, false, true, false, false, 9502},
        {"the program does not start", true, true, true, true, false, 9502},
        {"the program named by a value that is no text", true, true, true, false, false, 9502, REG_BINARY},
        {"a program path longer than a path", true, true, true, false, false, 9502, REG_SZ,
         u"C:\\" + std::u16string(400, u'a') + u".exe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HKEY root = nullptr;
        ASSERT_EQ(plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE, u"SOFTWARE", true, &root), ERROR_SUCCESS);
        RegDeleteTreeW(root, u"brenna");
        RegCloseKey(root);
        ASSERT_NO_FATAL_FAILURE(InstallMonitor(c.modelKey, c.program, c.type, c.path));
        ASSERT_NO_FATAL_FAILURE(SetTwoWay(c.twoWay));
        if (c.processFails)
            plt_FailUserCall(PLT_USER_CREATE_PROCESS, 1, ERROR_FILE_NOT_FOUND);
        plt_ClearMessageBoxLog();
        size_t before = plt_DesktopCalls("process").size();
        bastests::OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(
            RunDocument(std::string("click 3831\n") + (c.warning ? "box ok\n" : "") + "ok\n", out.Devmode(), &result),
            CPSUI_OK);
        plt_FailUserCall(PLT_USER_CREATE_PROCESS, 0, 0);
        std::vector<PltDesktopCall> calls = plt_DesktopCalls("process");
        ASSERT_EQ(calls.size() - before, c.started || c.processFails ? 1u : 0u);
        if (calls.size() > before) {
            const PltDesktopCall &call = calls.back();
            EXPECT_EQ(call["commandLine"], "\"C:\\Program Files\\brenna\\brstat.exe\" /L:brenna Pages");
            EXPECT_EQ(call["application"], "");
            EXPECT_EQ(call["inherit"], "0");
            EXPECT_EQ(call["startFlags"], "0x1");
            EXPECT_EQ(call["show"], "5");
            EXPECT_EQ(call.result, c.started ? 1 : 0);
        }
        std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
        ASSERT_EQ(boxes.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(boxes[0].text, Text(c.warning));
            EXPECT_EQ(boxes[0].caption, Text(265));
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, (UINT)MB_ICONWARNING);
        }
    }
    EXPECT_TRUE(plt_DesktopTrouble().empty());
}

// The web page: the device is opened in web-page mode on the printer's port
// with the stored address to try, and the address it tells is opened by the
// shell only when it is a host name or an IP address.
class WebPageTest : public MonitorButtonTest {
protected:
    void SetUp() override
    {
        MonitorButtonTest::SetUp();
        ASSERT_TRUE(plt_SetSetting("brdev_log", "C:\\brdev.log"));
        std::filesystem::create_directories(RootPath("drives/c/brdev"));
    }
    // Presses the web page function on the Basic tab's session, item 8209
    // holding tryAddress, the device telling address.
    INT Open(const std::u16string &tryAddress, const std::string &address)
    {
        EXPECT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/brdev/LPT1_.txt"), "address " + address + "\n"));
        bastests::TabWindow tab;
        EXPECT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DOCUMENT, 520, bas_BasicPageProc));
        if (!tab.window)
            return -1;
        SettingsCopy &copy = tab.session->current;
        ValueSlot slot = {};
        slot.pointer = (void *)tryAddress.c_str();
        itm_SetValue(8209, copy.document, copy.device, ITEM_TYPE_STRING, (DWORD)(tryAddress.size() * 2 + 2), &slot);
        MessageContext context = {};
        context.window = tab.window;
        context.model = tab.session->sheet->model;
        context.document = copy.document;
        context.device = copy.device;
        INT answer = pcq_OpenPrinterWebPage(&context, Printer());
        tab.Close();
        return answer;
    }
    std::string Log() const
    {
        std::ifstream in(RootPath("drives/c/brdev.log"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(WebPageTest, OpensTheAddressTheDeviceTells)
{
    ASSERT_EQ(Open(u"10.0.0.7", "192.168.1.20"), 1);
    std::vector<PltDesktopCall> calls = plt_DesktopCalls("shell");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["operation"], "open");
    EXPECT_EQ(calls[0]["file"], "http://192.168.1.20/");
    EXPECT_EQ(calls[0]["show"], "5");
    std::string log = Log();
    EXPECT_NE(log.find("_VIDIZA_Mode 2 -> 0"), std::string::npos) << log;
    EXPECT_NE(log.find("_VIDIZA_EWSTryAddress 10.0.0.7 -> 0"), std::string::npos) << log;
    EXPECT_NE(log.find("VIDIZA_SelectDevice"), std::string::npos) << log;
    EXPECT_NE(log.find("LPT1:"), std::string::npos) << log;
    EXPECT_NE(log.find("VIDIZA_CloseDevice"), std::string::npos) << log;
}

TEST_F(WebPageTest, AnAddressThatIsNoHostNameIsNotOpened)
{
    const char *hostile[] = {"evil.example/login?x=1", "file:///C:/Windows/system.ini", "a b", "host\" & calc",
                             "%SystemRoot%"};
    for (const char *address : hostile) {
        EXPECT_EQ(Open(u"", address), 0) << address;
    }
    EXPECT_TRUE(plt_DesktopCalls("shell").empty());
    // The shell refusing the address fails the function too.
    plt_FailUserCall(PLT_USER_SHELL_EXECUTE, 1, SE_ERR_NOASSOC);
    EXPECT_EQ(Open(u"", "192.168.1.20"), 0);
    plt_FailUserCall(PLT_USER_SHELL_EXECUTE, 0, 0);
    EXPECT_EQ(plt_DesktopCalls("shell").size(), 1u);
}

TEST_F(WebPageTest, APageWithoutSheetNeedsThePrintersPort)
{
    // Without a sheet there is no printer whose port the device is opened on.
    ModelSession *model = ddd_OpenSession(Printer());
    ASSERT_NE(model, nullptr);
    MessageContext context = {};
    context.model = model;
    EXPECT_EQ(pcq_OpenStatusOrWebPage(&context), 0);
    ddd_CloseSession(model);
    EXPECT_TRUE(plt_DesktopCalls("shell").empty());
    EXPECT_TRUE(plt_DesktopCalls("process").empty());
}

}  // namespace
