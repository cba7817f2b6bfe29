// Fuzz target of the DIB headers GetDIBits, SetDIBits and CreateDIBitmap read:
// the first byte picks the call, the next two the first row and the count of
// rows, then come the header and its colour table (as much as the input
// holds, the rest zero), then the bits. The target gives the calls a buffer
// of the bits the header asks for, as a caller must, up to a few megabytes.
// A damaged header must be refused (0 or NULL) with no read or write outside
// the buffers, and every object made freed.
#include "windows.h"

#include "plt/gdi.h"
#include "root_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const size_t kHeaderRoom = 124 + 256 * 4;  // the largest header and a full table
const uint64_t kMostBits = 4u << 20;

// The bytes of the rows a header asks for; 0 when it asks for none or too many.
size_t BitsAsked(const BITMAPINFOHEADER &h)
{
    int depth = h.biBitCount;
    if (depth <= 0 || depth > 32 || h.biWidth <= 0 || h.biWidth > 65535)
        return 0;
    uint64_t rows = h.biHeight < 0 ? 0ull - (uint64_t)(int64_t)h.biHeight : (uint64_t)h.biHeight;
    uint64_t bytes = ((uint64_t)h.biWidth * (uint64_t)depth + 31) / 32 * 4 * rows;
    return bytes <= kMostBits ? (size_t)bytes : 0;
}

void WriteSeed(const char *dir, const char *name, const std::vector<uint8_t> &bytes)
{
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

// A seed: the call, first row and rows, a header of the size and depth, its
// table and bits of a byte pattern.
std::vector<uint8_t> Seed(uint8_t call, int width, int height, int depth, uint32_t compression = BI_RGB)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)depth;
    h.biCompression = compression;
    // Sized first and copied into: GCC 12's optimiser misreads an insert after
    // three bytes as a copy out of bounds.
    std::vector<uint8_t> out(3 + sizeof h);
    out[0] = call;
    out[1] = 0;
    out[2] = (uint8_t)(height < 0 ? -height : height);
    std::memcpy(out.data() + 3, &h, sizeof h);
    size_t table = depth <= 8 ? (size_t)4 << depth : compression == BI_BITFIELDS ? 12 : 0;
    for (size_t i = 0; i < table; i++)
        out.push_back((uint8_t)(i * 37));
    for (int i = 0; i < 64; i++)
        out.push_back((uint8_t)(i * 11));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string root;
    if (root.empty()) {
        root = brtest::MakeFreshRoot();
        if (root.empty())
            std::abort();
    }
    if (size < 3)
        return 0;
    uint8_t call = data[0] % 3;
    UINT start = data[1], lines = data[2];
    data += 3;
    size -= 3;
    std::vector<uint8_t> header(kHeaderRoom, 0);
    size_t taken = std::min(size, header.size());
    std::memcpy(header.data(), data, taken);
    auto *info = reinterpret_cast<BITMAPINFO *>(header.data());
    // A header that asks for no bits, or for more than the target gives, gets none.
    size_t asked = BitsAsked(info->bmiHeader);
    std::vector<uint8_t> bits(asked, 0);
    void *given = bits.empty() ? nullptr : bits.data();
    if (size > taken && !bits.empty())  // memcpy takes no null pointer, even for no bytes
        std::memcpy(bits.data(), data + taken, std::min(size - taken, bits.size()));
    size_t before = plt_GdiObjectCount(0);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    switch (call) {
    case 0:
        GetDIBits(screen, bitmap, start, lines, given, info, DIB_RGB_COLORS);
        break;
    case 1:
        SetDIBits(screen, bitmap, start, lines, given, info, DIB_RGB_COLORS);
        break;
    default:
        if (HBITMAP made = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, given, info, DIB_RGB_COLORS))
            DeleteObject(made);
        break;
    }
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    if (plt_GdiObjectCount(0) != before)
        std::abort();
    return 0;
}

extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    WriteSeed(dir, "get8", Seed(0, 8, 8, 8));
    WriteSeed(dir, "get1_topdown", Seed(0, 8, -8, 1));
    WriteSeed(dir, "set24", Seed(1, 4, 4, 24));
    WriteSeed(dir, "set16_masks", Seed(1, 4, 2, 16, BI_BITFIELDS));
    WriteSeed(dir, "set4", Seed(1, 7, 3, 4));
    WriteSeed(dir, "create32", Seed(2, 3, 3, 32));
    std::vector<uint8_t> huge = Seed(1, 4, 4, 24);
    huge[3] = huge[4] = huge[5] = 0xFF;  // a header size past any header
    huge[6] = 0x7F;
    WriteSeed(dir, "huge_header", huge);
    std::vector<uint8_t> cut = Seed(2, 8, 8, 8);
    cut.resize(20);
    WriteSeed(dir, "cut", cut);
    return 1;
}
