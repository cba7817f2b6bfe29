// Writes the job streams and the firmware image that the Windows run of the
// host module and "brenna host run" are both given: two A4 pages in two
// collated copies, four pages in duplex (both made with the page-stream
// writer) and a firmware image of 4096 bytes.
// usage: pyx_wine_jobs DIR   (writes DIR/collated.prn, DIR/duplex.prn, DIR/firmware.bin)
#include <windows.h>

#include "psw.h"
#include "sim_port.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A one-bit A4 page at 600 dpi whose busy parts tell the pages apart: blocks
// of a pattern in the band of the page's number, diagonal strokes elsewhere,
// so that its lines are encoded into runs, nibble strings and literals.
struct Page {
    static constexpr DWORD kWidth = 4800, kHeight = 6800, kStride = kWidth / 8;
    std::vector<BYTE> bits;
    explicit Page(DWORD number) : bits(static_cast<size_t>(kStride) * kHeight, 0)
    {
        for (DWORD y = 0; y < kHeight; ++y) {
            BYTE *row = bits.data() + static_cast<size_t>(y) * kStride;
            if ((y / 400) % 8 == number % 8)
                for (DWORD x = 0; x < kStride; ++x)
                    row[x] = static_cast<BYTE>(((x / 6 + y / 50 + number) % 3) ? 0xAA : 0x00);
            else if ((y / 100) % 3 == 0)
                row[(y * (number + 1)) % kStride] = 0xFF;
        }
    }
    PswPage Attributes(BYTE source) const
    {
        PswPage p = {};
        p.paper = 10;  // A4
        p.source = source;
        p.compression = PSW_COMPRESSION_ENCODED;
        p.width = kWidth;
        p.height = kHeight;
        p.stride = kStride;
        p.bitmap = bits.data();
        return p;
    }
};

// Writes bytes to DIR/NAME; FALSE with a line on standard error when it cannot.
bool WriteFile(const std::string &dir, const char *name, const BYTE *bytes, size_t length)
{
    std::string path = dir + "/" + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes, 1, length, file) == length;
    ok = file && std::fclose(file) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "pyx_wine_jobs: cannot write %s\n", path.c_str());
    return ok;
}

// Writes one job stream of pages; FALSE when it cannot be made or written.
bool WriteJob(const std::string &dir, const char *file, PswJob job, const std::vector<PswPage> &pages)
{
    job.pages = pages.data();
    job.pageCount = static_cast<DWORD>(pages.size());
    PswStream s;
    psw_Init(&s);
    bool ok = psw_WriteJob(&s, &job) && WriteFile(dir, file, s.data, s.length);
    if (s.failed)
        std::fprintf(stderr, "pyx_wine_jobs: the page-stream writer refused %s\n", file);
    psw_Free(&s);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pyx_wine_jobs DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    Page one(1), two(2), three(3), four(4);

    PswJob collated = {};
    collated.name = "collated";
    collated.copies = 1;
    collated.qty = 2;
    PswJob duplex = {};
    duplex.name = "duplex";
    duplex.copies = 1;
    duplex.qty = 1;
    duplex.duplex = TRUE;
    const std::string firmware = sim_FirmwareImage(4096, 0x00020304);
    bool ok = WriteJob(dir, "collated.prn", collated, {one.Attributes(1), two.Attributes(4)}) &&
              WriteJob(dir, "duplex.prn", duplex,
                       {one.Attributes(1), two.Attributes(1), three.Attributes(1), four.Attributes(1)}) &&
              WriteFile(dir, "firmware.bin", reinterpret_cast<const BYTE *>(firmware.data()), firmware.size());
    return ok ? 0 : 1;
}
