// Icons, bitmaps and palettes: resources read by id, the bits an icon keeps,
// argument checks, and the counts that leak checks rely on.
#include "windows.h"
#include "plt/gdi.h"

#include "res_file.h"
#include "root_fixture.h"
#include "utf16.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

using brtest::Bytes;
using brtest::ResourceFile;
using brtest::Put16;
using brtest::Put32;

// A DIB of width x rows at the given depth: header, colour table, rows of
// byte value fill (row r, counted from the bottom, starts with r), then extra bytes.
Bytes Dib(int width, int storedHeight, int rows, int bits, BYTE fill, const Bytes &extra = {})
{
    // The header comes to 40 bytes: three 4-byte fields, two 2-byte fields and six zero fields of
    // 4 bytes.
    Bytes b;
    Put32(b, 40);
    Put32(b, (DWORD)width);
    // The height in the header is given apart from the rows really written: an icon's header
    // counts image and mask together, and a mismatch makes the damaged resources used below.
    Put32(b, (DWORD)storedHeight);
    Put16(b, 1);
    Put16(b, (WORD)bits);
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    // Depths up to 8 bits need a colour table of 2^bits entries, here greys; at 4 bits that is 16
    // entries from 0 to 0x0F0F0F.
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i)
            Put32(b, (DWORD)i * 0x010101u);
    // DIB rows are padded to 4 bytes. 32 pixels at 4 bits: (128 + 31) / 32 * 4 = 16 bytes; 8
    // pixels at 8 bits: 8 bytes.
    size_t row = ((size_t)width * bits + 31) / 32 * 4;
    for (int r = 0; r < rows; ++r) {
        Bytes line(row, fill);
        // The first byte carries the stored row number, so a test can tell whether the rows were
        // turned over.
        line[0] = (BYTE)r;
        b.insert(b.end(), line.begin(), line.end());
    }
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

class GdiObjects : public brtest::RootFixture {
protected:
    // Writes the bytes to the place in the root that stands for C:\Windows\System32 and loads them
    // as data. The caller frees the module.
    HMODULE Load(const Bytes &bytes)
    {
        std::string host = RootPath("drives/c/Windows/System32/gdires.dll");
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the library is loaded.
        std::ofstream(host, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
        HMODULE module = LoadLibraryExW(TEXT("C:\\Windows\\System32\\gdires.dll"), NULL, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module, nullptr);
        return module;
    }
};

// 32 x 32 icon at 4 bits: 32 image rows, then 32 mask rows of 4 bytes (0xAA).
Bytes IconDib()
{
    Bytes mask(32 * 4, 0xAA);
    mask[0] = 0x11;  // first stored mask row = bottom row
    // The header says 64 rows, 32 of image and 32 of mask, while Dib writes the image rows and
    // appends the mask as extra bytes.
    return Dib(32, 64, 32, 4, 0x77, mask);
}

TEST_F(GdiObjects, IconsFromResourcesAreSharedAndKeepTopDownRows)
{
    // Each entry starts with the resource type, 3 for an icon and 2 for a bitmap, then the id.
    // Icon 2 claims 64 rows but has 10 and no mask.
    HMODULE module = Load(ResourceFile({{3, 1, 0, IconDib()}, {3, 2, 0, Dib(32, 64, 10, 4, 0)}, {2, 5, 0, Dib(8, 4, 4, 8, 3)}}));
    size_t before = plt_GdiObjectCount(0);
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(1));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(1)), icon);
    EXPECT_EQ(plt_GdiObjectKind(icon), PLT_GDI_ICON);
    EXPECT_EQ(plt_GdiObjectCount(0), before);  // shared icons are not the caller's to free
    int w = 0, h = 0, bits = 0;
    const BYTE *andBits = nullptr, *xorBits = nullptr;
    // The height reported is the 32 rows of the image, half of what the header stores.
    ASSERT_TRUE(plt_GetIconInfo(icon, &w, &h, &bits, &andBits, &xorBits));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(bits, 4);
    EXPECT_EQ(xorBits[0], 31);           // top row is the last stored row
    EXPECT_EQ(xorBits[16 * 31], 0);      // rows of 16 bytes; bottom row is stored first
    EXPECT_EQ(andBits[4 * 31], 0x11);
    EXPECT_EQ(andBits[0], 0xAA);
    // Destroying a shared icon reports success but leaves it in place, so the handle keeps its
    // kind.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(plt_GdiObjectKind(icon), PLT_GDI_ICON);

    struct Case {
        HINSTANCE instance;
        WORD id;
        DWORD error;
    } cases[] = {
        {module, 9, ERROR_RESOURCE_NAME_NOT_FOUND},
        {module, 2, ERROR_INVALID_PARAMETER},  // fewer rows than the header says
        {nullptr, 7, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case &c : cases) {
        // A marker value, so the check proves that this call set the error.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(LoadIconW(c.instance, MAKEINTRESOURCEW(c.id)), nullptr) << c.id;
        EXPECT_EQ(GetLastError(), c.error) << c.id;
    }
    // Without a module the system's own icons are looked up: a known id is found, id 7 in the
    // table above is not.
    EXPECT_NE(LoadIconW(nullptr, IDI_WARNING), nullptr);
    FreeLibrary(module);
}

TEST_F(GdiObjects, CreateIconCopiesBitsAndCounts)
{
    // 32 rows each: the mask takes 4 bytes a row at 1 bit, the image 16 bytes at 4 bits.
    Bytes andBits(4 * 32, 0xF0), xorBits(16 * 32, 0x5A);
    size_t before = plt_GdiObjectCount(PLT_GDI_ICON);
    HICON icon = CreateIcon(nullptr, 32, 32, 1, 4, andBits.data(), xorBits.data());
    ASSERT_NE(icon, nullptr);
    // Changed after the icon is made; the 0xF0 read back below shows that the icon holds its own
    // copy.
    andBits[0] = 0;
    const BYTE *kept = nullptr;
    // Null may be passed for the values that are not wanted.
    ASSERT_TRUE(plt_GetIconInfo(icon, nullptr, nullptr, nullptr, &kept, nullptr));
    EXPECT_EQ(kept[0], 0xF0);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ICON), before + 1);
    EXPECT_FALSE(DeleteObject(icon));  // icons go with DestroyIcon
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ICON), before);
    SetLastError(0xdeadbeef);
    // The handle is dead after the first DestroyIcon, so a second one must fail with the icon
    // error. A created icon is freed for real, unlike a shared one.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ICON_HANDLE);

    // Each row spoils one argument of the good call above: zero width, height 257, two planes,
    // depth 3, no mask, no image.
    struct Case {
        int w, h;
        BYTE planes, bits;
        bool mask, image;
    } bad[] = {{0, 32, 1, 4, true, true},  {32, 257, 1, 4, true, true}, {32, 32, 2, 4, true, true},
               {32, 32, 1, 3, true, true}, {32, 32, 1, 4, false, true}, {32, 32, 1, 4, true, false}};
    for (const Case &c : bad) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(CreateIcon(nullptr, c.w, c.h, c.planes, c.bits, c.mask ? andBits.data() : nullptr,
                             c.image ? xorBits.data() : nullptr),
                  nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    // The refused calls must not leave a half-made icon in the count.
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ICON), before);
}

TEST_F(GdiObjects, BitmapsAndPalettes)
{
    // Bitmap 6 has the same header as bitmap 5, four rows high, but holds three, so loading it
    // must fail.
    HMODULE module = Load(ResourceFile({{2, 5, 0, Dib(8, 4, 4, 8, 3)}, {2, 6, 0, Dib(8, 4, 3, 8, 3)}}));
    size_t before = plt_GdiObjectCount(0);
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(5));
    ASSERT_NE(bitmap, nullptr);
    // A loaded bitmap belongs to the caller and is counted, in contrast to a shared icon.
    EXPECT_EQ(plt_GdiObjectCount(0), before + 1);
    BITMAP info;
    // A null buffer asks for the size. A buffer one byte too small gets 0 and no partial answer.
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), (int)sizeof(BITMAP));
    EXPECT_EQ(GetObjectW(bitmap, sizeof(BITMAP) - 1, &info), 0);
    EXPECT_EQ(GetObjectW(bitmap, sizeof(BITMAP), &info), (int)sizeof(BITMAP));
    EXPECT_EQ(info.bmWidth, 8);
    EXPECT_EQ(info.bmHeight, 4);
    EXPECT_EQ(info.bmBitsPixel, 8);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(6)), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    // LOGPALETTE already contains one entry, so room for two more makes the three announced in
    // palNumEntries.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    LOGPALETTE *palette = (LOGPALETTE *)block.data();
    palette->palVersion = 0x300;
    palette->palNumEntries = 3;
    for (int i = 0; i < 3; ++i)
        palette->palPalEntry[i] = {(BYTE)i, (BYTE)(i + 10), (BYTE)(i + 20), 0};
    HPALETTE made = CreatePalette(palette);
    ASSERT_NE(made, nullptr);
    WORD count = 0;
    // For a palette GetObject gives the number of entries as a WORD, not a structure.
    EXPECT_EQ(GetObjectW(made, sizeof(count), &count), (int)sizeof(WORD));
    EXPECT_EQ(count, 3);
    PALETTEENTRY entries[4] = {};
    // Four entries are asked for from index 1, but the palette has three, so two come back.
    // entries[1] is then palette entry 2, whose green is 2 + 10 = 12.
    EXPECT_EQ(GetPaletteEntries(made, 1, 4, entries), 2u);
    EXPECT_EQ(entries[1].peGreen, 12);
    // The bitmap and the palette; the failed load of bitmap 6 has added nothing.
    EXPECT_EQ(plt_GdiObjectCount(0), before + 2);
    // The same block with another version is refused, so the version is checked and not just the
    // pointer.
    palette->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(palette), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);

    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(made));
    // A handle already deleted and a null handle are both refused, and neither may disturb the
    // count checked next.
    EXPECT_FALSE(DeleteObject(made));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(plt_GdiObjectCount(0), before);
    FreeLibrary(module);
}

} // namespace
