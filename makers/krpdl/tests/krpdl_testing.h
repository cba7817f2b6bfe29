// Test support of the page-description library's stand-in: a system root with
// a printer and an open job, the library loaded from the stage folder, calls
// played from their text form, the call log and the job's bytes read back, and
// the one-bit sheets the library renders read from their PBM files.
#pragma once

#include "windows.h"
#include "winspool.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include "driver_install.h"
#include "root_fixture.h"
#include "utf16.h"

#include "krl_calls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace krltest {

using brtest::W;

// Six initialisation blocks for a page language.
inline std::string InitLine(const std::string &language)
{
    // Four backslashes in this source leave two in the line that krl_ParseLine gets. The language
    // is pasted between the quotes as it is, so it must hold no quote or backslash of its own.
    return "KR_Initialize {size=296 dots=[600 600] resolution=[600 600] w24=[600 600] w28=7200 largest=21260 "
           "temp=\"C:\\\\Windows\\\\Temp\\\\kr1.tmp\" duplex=1} "
           "{size=552 printer=1 path=\"C:\\\\drv\\\\krIS.dll\"} {size=236 language=8} {output=4} "
           "{size=268 path=\"C:\\\\dbg\"} {size=264 name=\"" +
           language + "\"}";
}

// Page blocks of a small custom sheet of w x h dots.
inline std::string StartPageLine(int w, int h, int paper = 255, int tray = 1)
{
    // The sheet size goes in twice, as dots and as width and height, so both always agree.
    return "KR_StartPage {size=20 colour=1 dots=[" + std::to_string(w) + " " + std::to_string(h) +
           "] one=1 width=" + std::to_string(w) + " height=" + std::to_string(h) +
           "} {size=552 printer=1} {size=48 paper=" + std::to_string(paper) + " tray=" + std::to_string(tray) + "}";
}

// Holds one printer, one open job and one loaded library per test. Every call played shares
// handle_, so a sequence may be split over several Play calls.
class KrpdlTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(plt_AddTestPrinter(printerName_, W("brenna test"), W("test.ddd")));
        ASSERT_TRUE(OpenPrinterW(printerName_.data(), &printer_, nullptr));
        // DOC_INFO_1W takes pointers to writable text, so both strings are named locals that
        // outlive the StartDocPrinterW call.
        std::u16string doc = W("calls"), raw = TEXT("RAW");
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job_, 0u);
        // Set before Load, so the log path is already in place when the library comes in.
        ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl.log"));
        ASSERT_TRUE(Load("pdl/krpdl.dll", "krpdl.dll"));
    }
    void TearDown() override
    {
        // Googletest runs TearDown even after a failed assertion in SetUp, so the module may still
        // be null here. The root goes last, since the job and printer were opened on top of it.
        if (table_.module)
            FreeLibrary(table_.module);
        EndDocPrinter(printer_);
        ClosePrinter(printer_);
        RootFixture::TearDown();
    }
    bool Load(const std::string &stage, const std::string &name)
    {
        if (!brtest::InstallDriverFile(stage, name))
            return false;
        // No separator is added between directory and name, so the directory constant has to end
        // with one.
        std::u16string path = std::u16string(brtest::kDriverDirectory) + W(name);
        table_ = PdlFunctionTable{};
        table_.module = LoadLibraryW(path.c_str());
        if (!table_.module)
            return false;
        // A missing export leaves a null entry and Load still answers true; only a failed install
        // or load gives false.
        for (DWORD i = 0; i < PDL_ENTRY_COUNT; ++i)
            table_.entries[i] = GetProcAddress(table_.module, pdl_EntryName(i));
        return true;
    }
    // Plays lines of calls; answers the results, one a line.
    std::vector<INT> Play(const std::vector<std::string> &lines)
    {
        std::vector<INT> results;
        for (const std::string &line : lines) {
            KrlCall call;
            std::string error;
            // A line that doesn't parse is reported without ending the loop, so results keep the
            // same indexes as lines and Play1 can take element 0.
            EXPECT_TRUE(krl_ParseLine(line, call, error)) << line << ": " << error;
            // The handle is passed by address, which lets a call set it for those that follow.
            results.push_back(krl_PlayCall(table_, &handle_, printer_, call));
        }
        return results;
    }
    INT Play1(const std::string &line)
    {
        return Play({line})[0];
    }
    std::string HostPath(const std::string &windows)
    {
        std::string host;
        plt_MapPath(W(windows).c_str(), host, true);
        return host;
    }
    std::string Log()
    {
        std::string bytes;
        plt_ReadFile(HostPath("C:\\krpdl.log"), bytes);
        return bytes;
    }
    // Lines of the log that are calls (no notes).
    std::vector<std::string> LoggedCalls()
    {
        std::vector<std::string> out;
        std::istringstream in(Log());
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                out.push_back(line);
        return out;
    }
    std::string JobBytes()
    {
        // The job is looked up by its id while still open, as EndDocPrinter runs only in TearDown.
        PltSpoolJob job;
        std::string bytes;
        plt_ReadSpoolJob(job_, job, &bytes);
        return bytes;
    }
    std::u16string printerName_ = W("Pdl Printer");
    HANDLE printer_ = nullptr;
    DWORD job_ = 0;
    PdlFunctionTable table_{};
    PDLHANDLE handle_ = nullptr;
};

// A one-bit sheet read from a PBM file.
struct Sheet {
    int width = 0, height = 0, stride = 0;
    std::vector<BYTE> bits;
    bool Black(int x, int y) const
    {
        // The leftmost dot is the highest bit: x = 10 is in byte 1, shifted right by 7 - 2 = 5.
        // There is no bounds check, so x and y must lie on the sheet.
        return (bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
    }
    int CountBlack(int x0, int y0, int x1, int y1) const
    {
        // The right and bottom edges are excluded: 0, 0, 100, 100 covers a full 100 x 100 sheet.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Black(x, y);
        return n;
    }
};

inline bool ReadPbm(const std::string &path, Sheet &sheet)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> sheet.width >> sheet.height;
    // Exactly one whitespace byte parts the header from the bits. Skipping more could swallow
    // image bytes that happen to look like blanks.
    in.get();
    if (magic != "P4" || !in)
        return false;
    // Rows are padded to whole bytes: 100 dots take 13 bytes, so 100 rows take 1300.
    sheet.stride = (sheet.width + 7) / 8;
    sheet.bits.resize(static_cast<size_t>(sheet.stride) * sheet.height);
    in.read(reinterpret_cast<char *>(sheet.bits.data()), static_cast<std::streamsize>(sheet.bits.size()));
    // A file shorter than the header promises sets the stream's fail bit and gives false.
    return (bool)in;
}

class KrpdlRenderTest : public KrpdlTest {
protected:
    void SetUp() override
    {
        KrpdlTest::SetUp();
        // The library is already loaded by now, but no call has been played yet.
        ASSERT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
    }
    // Draws calls on one w x h page and answers its sheet.
    Sheet Draw(const std::vector<std::string> &drawing, int w = 100, int h = 100)
    {
        std::vector<std::string> calls = {InitLine("TEST"), "KR_StartJob 2", StartPageLine(w, h),
                                          "KR_SetAxis 1 0 0 1 0 0", "KR_SetSolidColor 3 3 <ff>"};
        calls.insert(calls.end(), drawing.begin(), drawing.end());
        calls.insert(calls.end(), {"KR_ShowPage", "KR_EndPage null", "KR_EndJob", "KR_Finalize"});
        // Each drawing runs from KR_Initialize to KR_Finalize, so it starts without a handle from
        // earlier calls.
        handle_ = nullptr;
        for (INT rc : Play(calls))
            EXPECT_EQ(rc, 0) << Log();
        Sheet sheet;
        EXPECT_TRUE(ReadPbm(HostPath("C:\\sheets\\sheet0001.pbm"), sheet));
        return sheet;
    }
};

}  // namespace krltest
