// The open page that the display-list player's fuzz target and benchmark work
// in: a job on the fuzz printer, a device record, its channel with the library
// session (rendering off), a page store, the job started and a page begun.
// Made once a process; ended at exit so that nothing of it is left allocated.
#pragma once

#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "och.h"
#include "pdl.h"
#include "plt/root.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace dltest {

struct StorePage {
    Pdev *pdev = nullptr;
    OutputChannel *channel = nullptr;
};

StorePage &OpenStorePage();

inline void CloseStorePage()
{
    StorePage &p = OpenStorePage();
    p.channel->cursor.state = STORE_IDLE;
    pdl_EndPage(p.channel, nullptr);
    pdl_EndJob(p.channel);
    och_CloseStore(p.channel);
    pdl_CloseSession(p.channel);
    p.pdev->channel = nullptr;
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(p.pdev));
    och_Destroy(p.channel);
}

inline StorePage &OpenStorePage()
{
    static StorePage page = [] {
        StorePage p;
        HANDLE printer = brtest::FuzzPrinter();
        if (!printer || !brtest::InstallDriverFile("pdl/krpdl.dll", "krpdl.dll") ||
            !plt_SetSetting("krpdl_render", "off"))
            __builtin_trap();
        std::u16string doc = u"display list", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
            __builtin_trap();
        GDIINFO gdi{};
        DEVINFO dev{};
        std::u16string name = brtest::kFuzzPrinter;
        p.pdev = reinterpret_cast<Pdev *>(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                        reinterpret_cast<ULONG *>(&gdi), sizeof dev, &dev,
                                                        reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)),
                                                        name.data(), printer));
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
        std::atexit(CloseStorePage);
        return p;
    }();
    return page;
}

}  // namespace dltest
