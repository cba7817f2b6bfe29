// brenna host run: whole jobs through the host module on the simulated
// printer, run by the built command. Virtual time moves only while every
// thread of the run waits, so the same job prints the same way every run.
#include "brenna_run_testing.h"
#include "psw.h"
#include "root_fixture.h"
#include "sim_port.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class HostRunTest : public brtest::RootFixture {
protected:
    // Runs the job file; answers the command's output.
    brtest::BrennaResult Run(const std::string &job, const std::string &out, const std::string &more = "",
                             std::vector<std::string> options = {})
    {
        std::vector<std::string> words = {"host", "run", job, "--out", out};
        if (!more.empty()) {
            words.push_back("--fault");
            words.push_back(more);
        }
        words.insert(words.end(), options.begin(), options.end());
        return brtest::RunBrenna(words, "BRENNA_ROOT='" + Root() + "'");
    }
    static std::string Slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The PBM of the n-th printed page (its name goes on with job, copy, side and tray).
    static std::string PageFile(const std::string &out, int n)
    {
        char prefix[16];
        std::snprintf(prefix, sizeof(prefix), "page%04d-", n);
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(out, ec)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".pbm")
                return Slurp(entry.path().string());
        }
        return "";
    }
    void WriteFile(const std::string &path, const std::string &bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Writes the job stream of the pages, in qty collated copies, as NAME.prn
    // in the root, quarters quarters of it (4: whole); answers its path, or ""
    // when the page-stream writer refuses the job.
    std::string WriteJobFile(const std::string &name, const std::vector<PswPage> &pages, DWORD qty = 1,
                             size_t quarters = 4)
    {
        PswJob job = {};
        job.name = name.c_str();
        job.copies = 1;
        job.qty = qty;
        job.pages = pages.data();
        job.pageCount = (DWORD)pages.size();
        PswStream s;
        psw_Init(&s);
        std::string path = RootPath(name + ".prn");
        if (psw_WriteJob(&s, &job))
            WriteFile(path, std::string((const char *)s.data, s.length / 4 * quarters));
        else
            path.clear();
        psw_Free(&s);
        return path;
    }
};

// A one-bit A4 bitmap with bands of a busy pattern, so that its lines are
// encoded into runs, nibble strings and literals.
struct A4Bitmap {
    static constexpr DWORD kWidth = 4800, kHeight = 6800;
    std::vector<BYTE> bits;
    A4Bitmap(DWORD bands, unsigned seed) : bits((size_t)kWidth / 8 * kHeight, 0)
    {
        for (DWORD r = 0; r < kHeight; ++r) {
            if ((r / 40) % 6 >= bands)
                continue;
            for (DWORD c = 0; c < kWidth / 8; ++c)
                bits[(size_t)r * (kWidth / 8) + c] = (BYTE)(((r * 7 + c * 13 + seed) % 97) < 30 ? 0xF0 : 0x00);
        }
    }
    PswPage Page(BYTE source) const
    {
        PswPage p = {};
        p.paper = 10;  // A4
        p.source = source;
        p.compression = PSW_COMPRESSION_ENCODED;
        p.width = kWidth;
        p.height = kHeight;
        p.stride = kWidth / 8;
        p.bitmap = bits.data();
        return p;
    }
};

// Two A4 pages, two collated copies, the second page from the automatic
// tray: all four pages print in order, and every run gives the same pages,
// packets and status messages.
TEST_F(HostRunTest, CollatedJobPrintsWholeAndTheSameEveryRun)
{
    A4Bitmap first(3, 1), second(2, 5);
    std::string path = WriteJobFile("collated", {first.Page(1), second.Page(4)}, 2);
    ASSERT_FALSE(path.empty());

    std::string pages0, packets0, ustatus0, time0;
    for (int run = 0; run < 3; ++run) {
        std::string out = RootPath("out" + std::to_string(run));
        brtest::BrennaResult r = Run(path, out);
        ASSERT_EQ(r.status, 0) << r.out;
        size_t at = r.out.find("virtual time: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        std::string time = r.out.substr(at, r.out.find('\n', at) - at);
        std::string listed = Slurp(out + "/pages.txt");
        // The collated passes: the first page (its tray), the second (automatic), again.
        for (int i = 1; i <= 4; ++i) {
            std::string line = "page " + std::to_string(i) + ": job 1, page " + std::to_string(i) +
                               ", copy 1 of 1, side simplex, tray " + (i % 2 ? "0" : "255");
            EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;
        }
        EXPECT_EQ(listed.find("page 5:"), std::string::npos) << listed;
        std::string one = PageFile(out, 1), two = PageFile(out, 2);
        EXPECT_FALSE(one.empty());
        EXPECT_NE(one, two);
        EXPECT_EQ(PageFile(out, 3), one) << "the second pass shows the first page";
        EXPECT_EQ(PageFile(out, 4), two) << "the second pass shows the second page";
        if (run == 0) {
            pages0 = listed;
            packets0 = Slurp(out + "/packets.txt");
            ustatus0 = Slurp(out + "/ustatus.raw");
            time0 = time;
            continue;
        }
        EXPECT_EQ(time, time0) << "run " << run;
        EXPECT_EQ(listed, pages0) << "run " << run;
        EXPECT_EQ(Slurp(out + "/packets.txt"), packets0) << "run " << run;
        EXPECT_EQ(Slurp(out + "/ustatus.raw"), ustatus0) << "run " << run;
    }
}

// The printer is in use for the first two open packets: the worker opens
// again after each busy answer, as its table says, and the job prints whole
// with no printer violation.
TEST_F(HostRunTest, BusyPrinterAtTheOpenPrintsTheJobWhole)
{
    A4Bitmap first(3, 1), second(2, 5);
    std::string path = WriteJobFile("busy", {first.Page(1), second.Page(4)});
    ASSERT_FALSE(path.empty());
    WriteFile(RootPath("busy.faults"), "busy count=2\n");
    std::string out = RootPath("out");
    brtest::BrennaResult r = Run(path, out, RootPath("busy.faults"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("2 page(s) printed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 0 printer violation"), std::string::npos) << r.out;
    std::string packets = Slurp(out + "/packets.txt");
    size_t opens = 0;
    for (size_t at = packets.find(" @ "); at != std::string::npos; at = packets.find(" @ ", at + 1))
        ++opens;
    EXPECT_EQ(opens, 3u) << "two busy answers, then the open of the job\n" << packets;
}

// A stream cut inside its second page: the first page, which came whole,
// prints, and the run then says the job did not end and fails.
TEST_F(HostRunTest, CutStreamPrintsItsCompletePagesAndSaysTheJobDidNotEnd)
{
    A4Bitmap page(3, 2);
    // The two pages are alike, so three quarters of the stream end inside the second.
    std::string path = WriteJobFile("cut", {page.Page(1), page.Page(1)}, 1, 3);
    ASSERT_FALSE(path.empty());
    std::string out = RootPath("out");
    brtest::BrennaResult r = Run(path, out);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("the job did not end"), std::string::npos) << r.out;
    std::string listed = Slurp(out + "/pages.txt");
    EXPECT_NE(listed.find("page 1: job 1, page 1, copy 1 of 1"), std::string::npos) << r.out;
    EXPECT_EQ(listed.find("page 2:"), std::string::npos) << r.out;
}

// A person's cancel after the first printed page of a six-page job: the
// module reports the job cancelled, the printer stops short of the job's end,
// and the run says how many pages printed; a count that is not a page count is
// refused with one line before anything runs.
TEST_F(HostRunTest, CancelAfterPagesStopsTheJobThereAndSaysSo)
{
    A4Bitmap page(3, 4);
    std::string path = WriteJobFile("cancelled", std::vector<PswPage>(6, page.Page(1)));
    ASSERT_FALSE(path.empty());
    std::string out = RootPath("out");
    brtest::BrennaResult r = Run(path, out, "", {"--cancel-after", "1"});
    EXPECT_EQ(r.status, 0) << r.out;
    unsigned printed = 0;
    size_t at = r.out.find("job cancelled after ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(std::sscanf(r.out.c_str() + at, "job cancelled after %u printed page(s)", &printed), 1) << r.out;
    EXPECT_GE(printed, 1u) << r.out;
    EXPECT_LT(printed, 6u) << "the job printed whole\n" << r.out;
    EXPECT_NE(r.out.find(std::to_string(printed) + " page(s) printed"), std::string::npos) << r.out;
    std::string replies = Slurp(out + "/ustatus.raw");
    EXPECT_NE(replies.find("@PJL USTATUS JOB\r\nCANCELED"), std::string::npos) << replies;

    for (const char *bad : {"0", "x", "", "1000000", "-1", "2x"}) {
        brtest::BrennaResult b = Run(path, RootPath("bad"), "", {"--cancel-after", bad});
        EXPECT_EQ(b.status, 1) << bad << ": " << b.out;
        EXPECT_EQ(b.out, std::string("brenna: host run: --cancel-after takes a number of pages from 1 to 999999, "
                                     "not '") + bad + "'.\n")
            << bad;
    }
}

// The device steps after a job, and alone: an EEPROM write read back and a
// firmware download, each call's answer and what the printer holds in
// device.txt; a download the printer refuses fails the run and says so, and a
// step that is not a step is refused with one line before anything runs.
TEST_F(HostRunTest, DeviceStepsWriteTheEepromAndDownloadFirmware)
{
    A4Bitmap page(2, 3);
    const std::string path = WriteJobFile("before", {page.Page(1)});
    ASSERT_FALSE(path.empty());
    const std::string image = RootPath("firmware.bin");
    WriteFile(image, sim_FirmwareImage(1024, 0x00020304));
    WriteFile(RootPath("reject.faults"), "flash-reject\n");

    struct Case {
        const char *what;
        bool withJob;
        bool reject;
        int status;
        const char *firmwareLine;
    };
    const Case cases[] = {
        {"after a job", true, false, 0, "printer firmware: 1024 bytes, the image\n"},
        {"without a job", false, false, 0, "printer firmware: 1024 bytes, the image\n"},
        {"refused download", false, true, 1, "printer firmware: 0 bytes, NOT the image\n"},
    };
    for (const Case &c : cases) {
        const std::string out = RootPath(std::string("out-") + c.what);
        std::vector<std::string> words = {"host", "run"};
        if (c.withJob)
            words.push_back(path);
        words.insert(words.end(), {"--out", out, "--eeprom", "0xFFF0:40", "--firmware", image});
        if (c.reject)
            words.insert(words.end(), {"--fault", RootPath("reject.faults")});
        brtest::BrennaResult r = brtest::RunBrenna(words, "BRENNA_ROOT='" + Root() + "'");
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
        const std::string device = Slurp(out + "/device.txt");
        // 40 bytes from 0xFFF0 wrap to the EEPROM's start.
        EXPECT_NE(device.find("eeprom write 0xfff0 40: TRUE\neeprom read 0xfff0 40: TRUE\n"), std::string::npos)
            << c.what << "\n"
            << device;
        EXPECT_NE(device.find("eeprom read back: 07 24 41 5e"), std::string::npos) << c.what << "\n" << device;
        EXPECT_NE(device.find("printer eeprom: 07 24 41 5e"), std::string::npos) << c.what << "\n" << device;
        EXPECT_EQ(device.find("differs"), std::string::npos) << c.what << "\n" << device;
        EXPECT_NE(device.find(std::string("flash write 1024 bytes: ") + (c.reject ? "FALSE" : "TRUE")),
                  std::string::npos)
            << c.what << "\n"
            << device;
        EXPECT_NE(device.find(c.firmwareLine), std::string::npos) << c.what << "\n" << device;
        EXPECT_NE(r.out.find(c.withJob  ? "job printed: 1 page(s)"
                             : c.status ? "device steps failed"
                                        : "device steps done"),
                  std::string::npos)
            << c.what << "\n"
            << r.out;
    }

    for (const char *bad : {"0x10000:1", "0:0", "0:257", "16", ":4", "0x10:x", "-1:4"}) {
        brtest::BrennaResult b = brtest::RunBrenna({"host", "run", "--out", RootPath("bad"), "--eeprom", bad},
                                                   "BRENNA_ROOT='" + Root() + "'");
        EXPECT_EQ(b.status, 1) << bad << ": " << b.out;
        EXPECT_EQ(b.out, std::string("brenna: host run: the EEPROM step takes ADDRESS:COUNT, an address of 0 to "
                                     "0xFFFF and 1 to 256 bytes, not '") +
                             bad + "'.\n")
            << bad;
    }
    // An empty image is no download: refused, not skipped.
    WriteFile(RootPath("empty.bin"), "");
    brtest::BrennaResult e = brtest::RunBrenna({"host", "run", "--out", RootPath("bad"), "--firmware", RootPath("empty.bin")},
                                               "BRENNA_ROOT='" + Root() + "'");
    EXPECT_EQ(e.status, 1) << e.out;
    EXPECT_EQ(e.out, "brenna: host run: firmware: " + RootPath("empty.bin") + " is empty.\n");
}

// The printer cancels the job itself after a fault on its channel: the run
// fails and says so, for each kind of fault; only a cancel the person asked
// for (--cancel-after) is a success.
TEST_F(HostRunTest, JobThePrinterCancelsAfterAChannelFaultFails)
{
    A4Bitmap page(3, 5);
    std::string path = WriteJobFile("faulted", std::vector<PswPage>(3, page.Page(1)));
    ASSERT_FALSE(path.empty());
    for (const char *fault : {"write-fail", "read-fail", "read-empty"}) {
        std::string script = RootPath(std::string(fault) + ".faults");
        WriteFile(script, std::string(fault) + " at=5 count=100\n");
        brtest::BrennaResult r = Run(path, RootPath("out"), script);
        EXPECT_EQ(r.status, 1) << fault << ": " << r.out;
        EXPECT_NE(r.out.find("\njob failed: the printer cancelled it after "), std::string::npos)
            << fault << ": " << r.out;
    }
}

} // namespace
