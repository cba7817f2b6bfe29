// Speed of the document events on the recording driver (the fax sample
// printer, its events served by the module): a document's start with its
// resend; a page of a 100-page document with no overlay, with a header text
// and with a stamp tiled over the page at 600 dpi (with the tiles a page
// draws, the document end's included); the prebuilt header table of 100 fax
// recipients (with its bytes).
#include "events/evt_docevent.h"

#include "evt_testing.h"
#include "pge_testing.h"
#include "sto.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using brtest::g_rec;

const char16_t kPrinter[] = u"brenna Fax";

void Open()
{
    static bool open = [] {
        if (!pgetest::MakeBenchRoot("evt_docevent_bench") || !brtest::ServeRecordedSample(kPrinter, "brf300")) {
            std::fprintf(stderr, "evt_docevent_bench: the fax sample cannot be served\n");
            std::abort();
        }
        return true;
    }();
    (void)open;
}

DOCINFOW Doc()
{
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Benchmark";
    return doc;
}

// Settings put into the block the driver hands out, once a device context.
void AdjustOnce(std::function<void(DocumentSettings &)> change)
{
    auto done = std::make_shared<bool>(false);
    g_rec.adjust = [change, done](DocumentSettings &s) {
        if (!*done)
            change(s);
        *done = true;
    };
}

// STARTDOC and STARTDOCPOST with its resend; EndDoc after each.
void BM_StartDocWithResend(benchmark::State &state)
{
    Open();
    g_rec.Reset();
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    DOCINFOW doc = Doc();
    for (auto _ : state) {
        if (StartDocW(dc, &doc) <= 0) {
            state.SkipWithError("the document did not start");
            break;
        }
        state.PauseTiming();
        EndDoc(dc);
        g_rec.escapes.clear();
        g_rec.calls.clear();
        state.ResumeTiming();
    }
    DeleteDC(dc);
}
BENCHMARK(BM_StartDocWithResend);

enum Overlay { kNone, kHeaderText, kTiledStamp };

// A 100-page document; the time a page (STARTPAGE, ENDPAGE with its overlay).
void BM_Pages(benchmark::State &state)
{
    Open();
    const auto overlay = static_cast<Overlay>(state.range(0));
    g_rec.Reset();
    OverlayInfo info{};
    const float area[4] = {0, 0, 4000, 3000};
    std::memcpy(info.area, area, sizeof area);
    std::memcpy(info.printable, area, sizeof area);
    info.annotation = overlay == kHeaderText;
    info.pageStamp = overlay == kTiledStamp;
    g_rec.Reply(PESC_GET_OVERLAY_INFO, info);
    JobInfo job{};
    job.annotationOn = 1;
    for (SHORT &p : job.positions)
        p = PESC_POSITION_OFF;
    job.positions[2] = 0x101;  // the document name, top left
    std::memcpy(job.documentName, u"Benchmark", sizeof u"Benchmark");
    g_rec.Reply(PESC_GET_JOB_INFO, job);
    if (overlay == kTiledStamp)
        AdjustOnce([](DocumentSettings &s) {
            brtest::RecSetItem(s, ITEM_DM_PRINT_QUALITY, 600);
            brtest::RecSetText(s, ITEM_STAMP_TEXT, u"CONFIDENTIAL");
            LOGFONTW font{};
            font.lfHeight = 24;
            font.lfWeight = 700;
            ValueSlot slot{};
            slot.pointer = &font;
            itm_SetValue(ITEM_STAMP_FONT, &s, nullptr, ITEM_TYPE_LOGFONT, sizeof font, &slot);
            brtest::RecSetItem(s, ITEM_STAMP_FRAME, 1);
            brtest::RecSetItem(s, ITEM_STAMP_REPEAT, 1);
        });
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    DOCINFOW doc = Doc();
    size_t instances = 0, pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StartDocW(dc, &doc);
        state.ResumeTiming();
        for (int page = 0; page < 100; ++page) {
            StartPage(dc);
            EndPage(dc);
        }
        state.PauseTiming();
        EndDoc(dc);
        for (const brtest::RecordedEscape &e : g_rec.escapes)
            instances += e.code == PESC_PLACE_OVERLAY;
        pages += 100;
        g_rec.escapes.clear();
        g_rec.calls.clear();
        g_rec.textAt.clear();
        state.ResumeTiming();
    }
    DeleteDC(dc);
    state.SetItemsProcessed(static_cast<int64_t>(pages));
    state.counters["page_s"] = benchmark::Counter(static_cast<double>(pages),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["instances_per_page"] = pages ? static_cast<double>(instances) / static_cast<double>(pages) : 0;
}
BENCHMARK(BM_Pages)->ArgName("overlay")->Arg(kNone)->Arg(kHeaderText)->Arg(kTiledStamp);

// The header table of fax recipients, one header each. A recipient list
// holds 86 entries at most (65535 bytes): with 86 each header carries its
// recipient's lines; with 100 the list cannot say them all and the headers
// go without.
void BM_FaxHeaderTable(benchmark::State &state)
{
    Open();
    const int recipients = static_cast<int>(state.range(0));
    const int listed = recipients > 86 ? 86 : recipients;
    std::vector<std::u16string> numbers;
    for (int i = 0; i < listed; ++i)
        numbers.push_back(u"555" + std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) +
                          std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    if (!brtest::WriteFaxRecipients(kPrinter, numbers)) {
        state.SkipWithError("the recipient list cannot be written");
        return;
    }
    g_rec.Reset();
    DWORD fax = 1;
    g_rec.Reply(PESC_GET_FAX_MODE, fax);
    AdjustOnce([recipients](DocumentSettings &s) {
        brtest::RecSetItem(s, ITEM_FAX_MODE, 1);
        brtest::RecSetItem(s, ITEM_FAX_ONE_HEADER, 0);
        brtest::RecSetItem(s, ITEM_FAX_RECIPIENT_COUNT, static_cast<ULONGLONG>(recipients));
    });
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    DOCINFOW doc = Doc();
    StartDocW(dc, &doc);
    ULONGLONG bytes = 0;
    for (auto _ : state) {
        if (evt_BuildHeaderTable(g_rec.printer, dc) != 1) {
            state.SkipWithError("the table was not built");
            break;
        }
        JobRecord *record = evt_FindJobRecord(g_rec.printer);
        bytes = record && record->headerTable ? evt_HeaderTableBytes(record->headerTable) : 0;
        g_rec.escapes.clear();
        g_rec.calls.clear();
    }
    state.counters["table_bytes"] = static_cast<double>(bytes);
    EndDoc(dc);
    DeleteDC(dc);
}
BENCHMARK(BM_FaxHeaderTable)->ArgName("recipients")->Arg(86)->Arg(100);

} // namespace

BENCHMARK_MAIN();
