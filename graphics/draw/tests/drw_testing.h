// Shared by the drawing tests: a document open on a sample printer with a page
// begun (the job, its command layer, colour context and census, the library
// session on the printer), the stand-in library's call log since a mark, and
// recording the drawing into a stored page (channel mode 2) to play it back.
#pragma once

#include "gdv_testing.h"

#include "draw/drw.h"
#include "draw/dl.h"
#include "draw/gst.h"
#include "job/job.h"
#include "job/job_seq.h"
#include "och.h"
#include "pdl.h"

#include "plt/ddi.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace drwtest {

inline const char16_t kLog[] = u"C:\\krpdl-draw.log";

class DrawFixture : public gdvtest::DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl-draw.log"));
        ASSERT_TRUE(plt_SetSetting("krpdl_render", "off"));
    }
    void TearDown() override
    {
        if (pdev_)
            Close();
        plt_SetSetting("krpdl_fault", "");
        DriverFixture::TearDown();
    }

    // Opens a document on the printer and begins its first page.
    // With colour, the graphics chain gives RGB colours where the monochrome
    // sample's own mode gives grey ones.
    void Open(bool colour = false, const char16_t *printer = gdvtest::kMono)
    {
        printer_ = Printer(printer);
        dhpdev_ = Enable(nullptr, printer_, printer);
        ASSERT_NE(dhpdev_, nullptr);
        pdev_ = reinterpret_cast<Pdev *>(dhpdev_);
        ASSERT_NE(DrvEnableSurface(dhpdev_), nullptr);
        so_ = SURFOBJ{};
        so_.dhpdev = dhpdev_;
        so_.dhsurf = reinterpret_cast<DHSURF>(dhpdev_);
        so_.iType = STYPE_DEVICE;
        std::u16string doc = u"draw", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so_, doc.data(), job));
        ASSERT_TRUE(DrvStartPage(&so_));
        ASSERT_GE(job_EnsurePageOpen(pdev_), 0);
        ASSERT_NE(pdev_->commandLayer, nullptr);
        if (colour)
            SetItem(ITEM_COLOR_MODE, 2);
        Mark();
    }
    void Close()
    {
        EXPECT_TRUE(DrvSendPage(&so_));
        EXPECT_TRUE(DrvEndDoc(&so_, 0));
        DrvDisableSurface(dhpdev_);
        EndDocPrinter(printer_);
        DrvDisablePDEV(dhpdev_);
        pdev_ = nullptr;
        dhpdev_ = nullptr;
    }

    CommandLayer *Layer() { return pdev_->commandLayer; }
    void SetItem(WORD item, ULONGLONG value)
    {
        gdvtest::SetItem(pdev_, item, value);
    }

    static std::string LogPath()
    {
        std::string host;
        plt_MapPath(kLog, host, true);
        return host;
    }
    // Forgets the calls logged so far.
    void Mark()
    {
        mark_ = gdvtest::LibraryLogSize(kLog);
    }
    // The calls logged since the mark (the stand-in's notes left out), without the "KR_" prefix.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> lines;
        for (const std::string &line : gdvtest::LibraryCalls(kLog, mark_))
            lines.push_back(line.rfind("KR_", 0) == 0 ? line.substr(3) : line);
        return lines;
    }
    // The calls since the mark by name only.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const std::string &l : Calls())
            names.push_back(l.substr(0, l.find(' ')));
        return names;
    }
    static std::string Joined(const std::vector<std::string> &lines)
    {
        std::string out;
        for (const std::string &l : lines)
            out += l + "\n";
        return out;
    }

    HANDLE printer_ = nullptr;
    DHPDEV dhpdev_ = nullptr;
    Pdev *pdev_ = nullptr;
    SURFOBJ so_{};
    size_t mark_ = 0;
};

// A point in whole device units as 28.4.
inline POINTFIX Fx(LONG x, LONG y)
{
    return POINTFIX{x * 16, y * 16};
}

// A closed figure of lines through the points (the first is the start).
inline PltPathFigure Polygon(std::vector<POINTFIX> points, bool closed = true)
{
    PltPathFigure f;
    f.start = points.front();
    PltPathRun run;
    run.points.assign(points.begin() + 1, points.end());
    f.runs.push_back(run);
    f.closed = closed;
    return f;
}

// A rectangle path starting at its top-left corner along its top edge.
inline PltPathFigure Rectangle(LONG l, LONG t, LONG r, LONG b)
{
    return Polygon({Fx(l, t), Fx(r, t), Fx(r, b), Fx(l, b)});
}

// A path copy made by hand in the layout the image queue captures: the
// records, then all points, each record pointing at its own.
struct CopyBlock {
    std::vector<ULONGLONG> storage;  // 8-byte units
    CapturedClipPath captured{};
    explicit CopyBlock(const std::vector<std::pair<FLONG, std::vector<POINTFIX>>> &records)
    {
        size_t points = 0;
        for (const auto &r : records)
            points += r.second.size();
        storage.assign(2 * records.size() + points, 0);
        auto *rec = reinterpret_cast<ClipPathRecord *>(storage.data());
        auto *next = reinterpret_cast<POINTFIX *>(rec + records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            rec[i].flags = records[i].first;
            rec[i].count = static_cast<DWORD>(records[i].second.size());
            rec[i].points = next;
            std::memcpy(next, records[i].second.data(), records[i].second.size() * sizeof(POINTFIX));
            next += records[i].second.size();
        }
        captured = CapturedClipPath{rec, static_cast<DWORD>(storage.size() * 8), static_cast<DWORD>(records.size())};
    }
};

// The engine objects a test needs: the builders refuse none of its data.
#define DRW_ASSERT_BUILT(object) ASSERT_TRUE((object) != nullptr) << "the builder refused the test's data"

}  // namespace drwtest
