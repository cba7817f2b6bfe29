// Fuzz target of the display-list player: the input is put into a stored page
// of a page store and played through the stand-in library inside an open page,
// and the same bytes go through the dump's decoder, as display-list bytes and
// as a store file. Stored pages are input the driver reads back: no byte may
// crash it, read past the store or leave a counted block allocated.
#include "draw/dl.h"
#include "fuzz_printer.h"
#include "gdv.h"
#include "och.h"
#include "pdl.h"
#include "plt/root.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Player {
    Pdev *pdev = nullptr;
    OutputChannel *channel = nullptr;
};

// The document every input plays in: a job handle, a device record, its
// channel with the library session, a page store and an open page.
Player &Open();

// Ends the document at exit, so that nothing of it is left allocated.
void Close()
{
    Player &p = Open();
    p.channel->cursor.state = STORE_IDLE;
    pdl_EndPage(p.channel, nullptr);
    pdl_EndJob(p.channel);
    och_CloseStore(p.channel);
    pdl_CloseSession(p.channel);
    p.pdev->channel = nullptr;
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(p.pdev));
    och_Destroy(p.channel);
}

Player &Open()
{
    static Player player = [] {
        Player p;
        HANDLE printer = brtest::FuzzPrinter();
        if (!printer || !brtest::InstallDriverFile("pdl/krpdl.dll", "krpdl.dll") ||
            !plt_SetSetting("krpdl_render", "off"))
            __builtin_trap();
        std::u16string doc = u"fuzz", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
            __builtin_trap();
        GDIINFO gdi{};
        DEVINFO dev{};
        std::u16string name = brtest::kFuzzPrinter;
        DHPDEV dh = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi),
                                  sizeof dev, &dev, reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)),
                                  name.data(), printer);
        p.pdev = reinterpret_cast<Pdev *>(dh);
        p.channel = och_Create(nullptr);
        if (!p.pdev || !p.channel || och_OpenOnJob(p.channel, printer, nullptr, doc.c_str(), 0) != 0)
            __builtin_trap();
        p.pdev->channel = p.channel;
        if (pdl_OpenSession(p.pdev) != 0 || och_OpenStore(p.channel, 1, 4, 16) != 0)
            __builtin_trap();
        pdl_StartJob(p.channel, 2, 0, 0);
        struct {
            JobBlockHead head;
            char text[4];
        } header{{12, 4}, {'@', 'P', 'J', 'L'}};
        pdl_SendJobBlock(p.channel, &header.head, 0, 1);
        p.pdev->pageGeometry.outputPaper = JobPaperRecord{9, 2100, 2970, 2016, 2886, 42, 42};
        pdl_BuildPageBlocks(p.pdev, 1, 1, 2, 210.0f, 297.0f, 2);
        PdlSession *s = pdl_GetSession(p.channel);
        pdl_StartPage(p.channel, &s->pageSetup, s->spool, &s->pageMode);
        std::atexit(Close);
        return p;
    }();
    return player;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    Player &p = Open();
    OutputChannel *channel = p.channel;
    INT live = channel->liveBlocks;
    // A fresh store now and then, so that the work file stays small.
    if (channel->pageCount >= 256) {
        och_CloseStore(channel);
        if (och_OpenStore(channel, 1, 4, 16) != 0)
            __builtin_trap();
    }
    channel->cursor.state = STORE_IDLE;
    WORD page = static_cast<WORD>(channel->firstPage + channel->pageCount);
    if (och_BeginStoredPage(channel, page) != 0)
        __builtin_trap();
    if (size && och_Write(channel, static_cast<DWORD>(size), data) < 0)
        __builtin_trap();
    if (och_EndStoredPage(channel) != 0 || och_SeekStoredPage(channel, page) != 0)
        __builtin_trap();
    // Small capacities for short inputs, so that refills and long blocks are walked too.
    WORD capacity = size % 3 == 0 ? 1024 : size % 3 == 1 ? 7 : 64;
    std::vector<BYTE> buffer(capacity);
    INT played = dl_Play(channel, capacity, buffer.data());
    if (played != 0 && played != -1 && played != -3 && played != -4)
        __builtin_trap();
    if (channel->liveBlocks != live)
        __builtin_trap();
    std::string text;
    ULONGLONG offset = 0;
    dl_DumpBytes(channel, data, static_cast<DWORD>(size), 0, text, &offset);
    if (channel->liveBlocks != live || offset > size)
        __builtin_trap();
    // The same bytes as a whole store file, walked record by record.
    const char *damage = nullptr;
    offset = 0;
    dl_DumpStore(channel, data, static_cast<DWORD>(size), text, &offset, &damage);
    if (channel->liveBlocks != live || offset > size)
        __builtin_trap();
    return 0;
}
