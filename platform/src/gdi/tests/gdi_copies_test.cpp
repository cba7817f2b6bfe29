// One process, several copies of the platform library: a loaded module's own
// copy reaches the test's printer context (its ExtEscape reaches the test's
// driver) and draws on the test's memory context, the stock objects are one
// set, and the counts of contexts come back to zero in every copy.
#include "gdi_log_driver_testing.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace brtest;

// One string for each escape the driver received, its number and its data joined by a colon. It
// lives in the test's process image, so an entry proves that the module's call came back to this
// driver.
std::vector<std::string> g_escapes;

// Takes the input by its length and not by a terminator. The result 7 is an arbitrary mark that
// the test looks for on the module's side.
ULONG APIENTRY CopiesEscape(SURFOBJ *, ULONG escape, ULONG cjIn, PVOID in, ULONG, PVOID)
{
    g_escapes.push_back(std::to_string(escape) + ":" + std::string(static_cast<const char *>(in), cjIn));
    return 7;
}

BOOL APIENTRY CopiesEnable(ULONG, ULONG, DRVENABLEDATA *data)
{
    return LogEnableTable(data, {{INDEX_DrvEscape, LogFn(CopiesEscape)}});
}

class GdiCopies : public LogDcFixture {
protected:
    // The default device is enough, since the driver offers an escape and no drawing calls.
    GdiCopies() : LogDcFixture(CopiesEnable, LogDevice{}) {}
    void SetUp() override
    {
        LogDcFixture::SetUp();
        // The module is placed below the fixture's root, where the Windows path used for loading
        // leads. This needs the root that the base class sets up first.
        std::filesystem::copy_file(PLT_TESTMOD, RootPath("drives/c/Windows/System32/plt_testmod.dll"));
        module_ = LoadLibraryW(u"C:\\Windows\\System32\\plt_testmod.dll");
        ASSERT_NE(module_, nullptr);
        g_escapes.clear();
    }
    void TearDown() override
    {
        // The module goes before the base fixture is torn down. The handle is null if loading
        // failed, since teardown runs even then.
        if (module_)
            FreeLibrary(module_);
        LogDcFixture::TearDown();
    }
    template <typename F>
    F Export(const char *name)
    {
        // Goes through void * because GetProcAddress returns a general function pointer; the
        // caller must name the export's real signature.
        return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module_, name)));
    }
    HMODULE module_ = nullptr;
};

TEST_F(GdiCopies, AModulesEscapeReachesTheTestsPrinterContext)
{
    auto escape = Export<int (*)(HDC, int, int, const char *)>("TestMod_Escape");
    auto count = Export<size_t (*)()>("TestMod_HostDcs");
    ASSERT_NE(escape, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1u) << "the module's copy sees the test's context";
    EXPECT_EQ(escape(dc_, 4101, 3, "abc"), 7);
    EXPECT_EQ(g_escapes, std::vector<std::string>({"4101:abc"}));
    EXPECT_EQ(escape(reinterpret_cast<HDC>(0x1234), 4101, 0, ""), 0) << "no such context";
    EXPECT_TRUE(DeleteDC(dc_));
    // The test has deleted the context itself, so the fixture must not be left with the old
    // handle.
    dc_ = nullptr;
    EXPECT_EQ(count(), 0u) << "counts back to zero in the module's copy";
    EXPECT_EQ(plt_GdiHostDcCount(), 0u);
    EXPECT_EQ(plt_GdiHostDriverCount(), 0u);
}

TEST_F(GdiCopies, AModuleDrawsOnTheTestsMemoryContextWithTheSameStockObjects)
{
    auto paint = Export<BOOL (*)(HDC, int, int, int, int)>("TestMod_Paint");
    ASSERT_NE(paint, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    // A negative height makes the rows top-down; with a single row of four 32-bit pixels,
    // pixels[i] is simply x = i.
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    // The pixel memory belongs to the bitmap, so it may be read just until the bitmap is deleted.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto *pixels = static_cast<ULONG *>(bits);
    for (int i = 0; i < 4; i++)
        pixels[i] = 0xFFFFFF;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HGDIOBJ brush = SelectObject(memory, GetStockObject(GRAY_BRUSH));
    // Covers x 1 and 2. They turn black although the grey brush is selected, so the module must
    // have drawn with another brush and then restored this one.
    ASSERT_TRUE(paint(memory, 1, 0, 2, 1));
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[1], 0u);
    EXPECT_EQ(pixels[2], 0u);
    EXPECT_EQ(pixels[3], 0xFFFFFFu);
    EXPECT_EQ(SelectObject(memory, brush), GetStockObject(GRAY_BRUSH))
        << "the module put back the test's brush, one stock set for both";
    SelectObject(memory, old);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
}

} // namespace
