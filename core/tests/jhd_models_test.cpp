// Job headers of the sample models at their default settings (A4, two copies):
// the plain header, the attribute-mode header with its job-attribute lines,
// the fax model's header, and the attribute lines that follow the settings.
#include "jhd.h"

#include "cst_testing.h"
#include "itm_behav.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using namespace csttest;

class SampleHeader : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brjobatr.dll", "brjobatr.dll"));
        plt_SetSetting("user", "alice");
    }
    // Copies a sample's files into the driver directory, opens it and builds its defaults.
    void OpenSample(const std::string &stem)
    {
        namespace fs = std::filesystem;
        std::string dir = RootPath(DriverDirHost);
        for (const fs::directory_entry &e : fs::directory_iterator(BRENNA_MODELS_DIR)) {
            std::string name = e.path().filename().string();
            if (name.rfind(stem, 0) == 0)
                fs::copy_file(e.path(), dir + name, fs::copy_options::overwrite_existing);
        }
        session_ = ddd_OpenSessionForPath(brtest::W(std::string(DriverDirW) + stem + ".ddd").c_str());
        ASSERT_NE(session_, nullptr);
        ASSERT_EQ(1, itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")));
        Set(ITEM_DM_PAPER_SIZE, 9);
        Set(ITEM_INSERT_PAPER_SIZE, 9);
        Set(ITEM_DM_COPIES, 2);
    }
    // The header at the current settings; the result code on failure.
    std::string Header(INT *result = nullptr)
    {
        HeaderRequest request = {};
        request.documentSettings = Doc();
        request.deviceSettings = Dev();
        request.jobAttributes = 1;
        request.documentName = u"Report";
        INT bound = jhd_GetHeaderSize(session_->mainFile, session_->linkedFile);
        EXPECT_GT(bound, 0);
        std::vector<CHAR> out((size_t)(bound > 0 ? bound : 0) + 1);
        INT n = jhd_BuildHeader(session_->mainFile, session_->linkedFile, &request, out.data(), (DWORD)out.size());
        if (result)
            *result = n;
        return n < 0 ? std::string() : std::string(out.data(), (size_t)n);
    }
};

TEST_F(SampleHeader, PlainHeaderOfTheMonochromeModel)
{
    OpenSample("brk2040");
    // The job opens with its PJL JOB line; the job attributes travel in attribute lines.
    EXPECT_EQ("\x1b%-12345X@PJL JOB MODE=PRINTER\n@PJL SET RESOLUTION=600\n@PJL SET COPIES=2\n@PJL SET PAPER=A4\n"
              "@PJL SET ORIENTATION=PORTRAIT\n@PJL SET DUPLEX=OFF\n@PJL SET JOBATTR=\"@NUP=0\"\n"
              "@PJL SET JOBATTR=\"@JOBOWNER=1,0,0,USER@HOST\"\n@PJL SET USERNAME=alice\n@PJL ENTER LANGUAGE=KRDL\n",
              Header());
    // Four pages per sheet and landscape.
    Set(ITEM_PAGES_PER_SHEET, 4);
    Set(ITEM_DM_ORIENTATION, 2);
    std::string text = Header();
    EXPECT_NE(std::string::npos, text.find("\n@PJL SET JOBATTR=\"@NUP=2\"\n")) << text;
    EXPECT_NE(std::string::npos, text.find("ORIENTATION=LANDSCAPE\n")) << text;
}

// The monochrome model's paper line names the paper the job prints on, each
// paper of its list by its PJL name, whatever the paper of inserted sheets.
TEST_F(SampleHeader, PaperLineOfTheMonochromeModelIsTheJobsPaper)
{
    OpenSample("brk2040");
    const struct {
        WORD paper;
        const char *name;
    } papers[] = {
        {9, "A4"}, {1, "LETTER"}, {11, "A5"}, {5, "LEGAL"}, {20, "COM10"},
        {27, "DL"}, {28, "C5"}, {37, "MONARCH"}, {262, "CUSTOM"},
    };
    for (const auto &p : papers) {
        for (WORD insert : {9, 1, 11}) {
            Set(ITEM_DM_PAPER_SIZE, p.paper);
            Set(ITEM_INSERT_PAPER_SIZE, insert);
            std::string text = Header();
            std::string line = std::string("\n@PJL SET PAPER=") + p.name + "\n";
            size_t at = text.find(line);
            EXPECT_NE(at, std::string::npos) << p.paper << " with insert paper " << insert << ":\n" << text;
            EXPECT_EQ(text.find("PAPER=", at + line.size()), std::string::npos) << "a second paper line\n" << text;
        }
    }
}

TEST_F(SampleHeader, AttributeHeaderOfTheColourModel)
{
    OpenSample("brc5150");
    EXPECT_EQ("\x1b%-12345X@PJL SET RESOLUTION=600\n@PJL SET COPIES=2\n@PJL SET RENDERMODE=COLOR\n"
              "@PJL SET DUPLEX=ON\n@PJL SET JOBATTR=\"@PAPER=A4\"\n\n"
              "@PJL SET JOBATTR=\"@HOSTADDR=192.0.2.10\"\n@PJL SET JOBATTR=\"@JOBOWNER=5,0,0,USER@HOST\"\n"
              "@PJL SET JOBATTR=\"@HOSTNAME=32,BRENNAHOST\"\n@PJL SET JOBATTR=\"@JOAU=alice\"\n"
              "@PJL ENTER LANGUAGE=PCLXL\n",
              Header());
    // Grayscale, simplex, A3, a staple position.
    Set(ITEM_MONOCHROME_REQUEST, 1);
    Set(ITEM_DM_DUPLEX, 1);
    Set(ITEM_DM_PAPER_SIZE, 8);
    Set(ITEM_STAPLE_POSITION, 3);
    std::string text = Header();
    EXPECT_NE(std::string::npos, text.find("RENDERMODE=GRAYSCALE\n@PJL SET DUPLEX=OFF\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\"@PAPER=A3\"\n@PJL SET JOBATTR=\"@STPL=3\"\n")) << text;
    // The paper attribute is the job's paper, whatever the paper of inserted sheets.
    const struct {
        WORD paper;
        const char *name;
    } papers[] = {{8, "A3"}, {9, "A4"}, {1, "LETTER"}, {11, "A5"}, {5, "LEGAL"},
                  {20, "COM10"}, {27, "DL"}, {28, "C5"}, {262, "CUSTOM"}};
    for (const auto &p : papers) {
        for (WORD insert : {9, 1, 8}) {
            Set(ITEM_DM_PAPER_SIZE, p.paper);
            Set(ITEM_INSERT_PAPER_SIZE, insert);
            text = Header();
            std::string line = std::string("\n@PJL SET JOBATTR=\"@PAPER=") + p.name + "\"\n";
            size_t at = text.find(line);
            EXPECT_NE(at, std::string::npos) << p.paper << " with insert paper " << insert << ":\n" << text;
            EXPECT_EQ(text.find("@PAPER=", at + line.size()), std::string::npos) << "a second paper attribute\n"
                                                                                 << text;
        }
    }
}

TEST_F(SampleHeader, HeaderOfTheFaxModelWithOwnerFromInput)
{
    OpenSample("brf300");
    // A PJL job in attribute mode; the owner's paper source is the DEVMODE's automatic one (code 0).
    EXPECT_EQ("\x1b%-12345X@PJL JOB MODE=PRINTER\n@PJL SET RESOLUTION=200\n@PJL SET FAXMODE=SEND\n"
              "@PJL SET JOBATTR=\"@JOBOWNER=3,0,0,USER@HOST\"\n@PJL SET USERNAME=alice\n@PJL ENTER LANGUAGE=KRDL\n",
              Header());
    // Owner mode 1 takes the owner name the user typed in (item 5121).
    Set(ITEM_USER_ID_MODE, 1);
    std::u16string owner = u"Bo\"b";
    ValueSlot slot;
    slot.pointer = (void *)owner.c_str();
    ASSERT_EQ(1, itm_SetItemValue(ITEM_USER_NAME, Doc(), Dev(), -1, ITEM_TYPE_STRING, &slot));
    EXPECT_NE(std::string::npos, Header().find("\n@PJL SET JOBATTR=\"@JOBOWNER=3,0,0,Bob\"\n"));
    // Owner mode 2 writes no owner line.
    Set(ITEM_USER_ID_MODE, 2);
    EXPECT_EQ(std::string::npos, Header().find("JOBOWNER"));
    // No job-attribute library: no header.
    ASSERT_TRUE(DeleteFileW(brtest::W(std::string(DriverDirW) + "brjobatr.dll").c_str()));
    Set(ITEM_USER_ID_MODE, 0);
    INT result = 0;
    Header(&result);
    EXPECT_EQ(JHD_E_ATTRIBUTE_LIBRARY, result);
}

} // namespace
