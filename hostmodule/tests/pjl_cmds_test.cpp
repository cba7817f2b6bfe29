// PJL commands through PYX_Write: the environment, job records, switches and
// the INFO replies, byte for byte.
#include "hm_testing.h"

#include <string>

using namespace hmtest;

namespace {

// Runs each test on an opened handle and looks at the context behind it, so that a command's
// effect can be read from its fields as well as from the replies.
class PjlCommands : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        handle = Open();
        ASSERT_NE(handle, nullptr);
        context = Ctx(handle);
    }
    void TearDown() override
    {
        // The handle is closed before the base fixture is torn down, because the context still
        // uses the fixture's device. A close that fails counts as a test failure.
        EXPECT_TRUE(PYX_Close(handle));
        HostFixture::TearDown();
    }
    // Sends lines; every byte must be taken.
    void Lines(const std::string &text) { EXPECT_EQ(Send(handle, text), text.size()) << text; }
    // Stops the worker, for tests that look at and free job records by hand:
    // a running worker would take the records up as real jobs meanwhile.
    void StopWorker()
    {
        // The flag must be cleared before the event is set: a worker woken earlier could still see
        // it set, go back to waiting and leave the wait below hanging. The thread handle stays
        // open for PYX_Close.
        __atomic_store_n(&context->run, 0, __ATOMIC_RELEASE);
        SetEvent(context->wakeEvent);
        WaitForSingleObject(context->worker, INFINITE);
    }

    HANDLE handle = nullptr;
    HostContext *context = nullptr;
};

TEST_F(PjlCommands, StartsWithTheInitialEnvironment)
{
    EXPECT_EQ(context->env.copies, 1u);
    EXPECT_EQ(context->env.duplex, 0u);
    EXPECT_EQ(context->env.mediaType, 0u);
    EXPECT_EQ(context->env.qty, 1u);
    EXPECT_EQ(context->env.resolution, 600u);
    // The switches hold small unsigned values, so a sum of zero means that all four are off.
    EXPECT_EQ(context->ustatus.device + context->ustatus.job + context->ustatus.page + context->ustatus.timed, 0u);
    EXPECT_EQ(context->streamMode, HST_MODE_PJL);
}

// COPIES and QTY exclude each other: setting one puts the other back to 1, so QTY = 2 followed by
// COPIES=3 leaves 3 and 1. Numbers are brought into 1 to 999, while a value with trailing
// characters or an unknown word changes nothing.
TEST_F(PjlCommands, SetStoresTheEnvironment)
{
    struct Case {
        const char *lines;
        DWORD copies, qty, duplex, media, slip, tray;
    };
    // The columns after the text are copies, qty, duplex, media, slip and tray. In the LPARM rows
    // a qualifier needs its colon and a value: in "LPARM : COPIES = 5" the word COPIES is used up
    // as that value, and no assignment is left.
    const Case cases[] = {
        {"@PJL SET COPIES = 1200\r\n", 999, 1, 0, 0, 0, 0},
        {"@PJL SET QTY = 2\r\n@PJL SET COPIES=3\r\n", 3, 1, 0, 0, 0, 0},
        {"@PJL SET COPIES = 3\r\n@PJL SET QTY=2\r\n", 1, 2, 0, 0, 0, 0},
        {"@PJL SET COPIES = -1\r\n", 999, 1, 0, 0, 0, 0},
        {"@PJL SET COPIES = 99999999999\r\n", 999, 1, 0, 0, 0, 0},
        {"@PJL SET COPIES = 0\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET COPIES = 3x\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET COPIES = 3 4\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET DUPLEX = on\r\n", 1, 1, 1, 0, 0, 0},
        {"@PJL SET DUPLEX = ON\r\n@PJL SET DUPLEX=OFF\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET DUPLEX = LONG\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET MEDIATYPE = Envelope\r\n", 1, 1, 0, 3, 0, 0},
        {"@PJL SET MEDIATYPE = LABEL\r\n", 1, 1, 0, 4, 0, 0},
        {"@PJL SET MEDIATYPE = GLOSSY\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET SLIPSHEET = COPY\r\n", 1, 1, 0, 0, 2, 0},
        {"@PJL SET SUBSTITUTETRAY = SMH\r\n", 1, 1, 0, 0, 0, 3},
        {"@PJL SET SUBSTITUTETRAY = OFF\r\n", 1, 1, 0, 0, 0, 1},
        {"@PJL SET LPARM : PCL IPARM : USB COPIES = 5\r\n", 5, 1, 0, 0, 0, 0},
        {"@PJL SET LPARM : COPIES = 5\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET LPARM PCL COPIES = 5\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET RESOLUTION = 1200\r\n@PJL SET JOBATTR = \"x y\"\r\n", 1, 1, 0, 0, 0, 0},
        {"@PJL SET UNKNOWN = 1\r\n", 1, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Each row starts from the initial values again; otherwise the 999 copies of the first row
        // would still stand in the rows that expect 1.
        context->env = {1, 0, 0, 1, 600, 0, 0};
        Lines(c.lines);
        EXPECT_EQ(context->env.copies, c.copies) << c.lines;
        EXPECT_EQ(context->env.qty, c.qty) << c.lines;
        EXPECT_EQ(context->env.duplex, c.duplex) << c.lines;
        EXPECT_EQ(context->env.mediaType, c.media) << c.lines;
        EXPECT_EQ(context->env.slipSheet, c.slip) << c.lines;
        EXPECT_EQ(context->env.substituteTray, c.tray) << c.lines;
        // Checked for each row, since even SET RESOLUTION = 1200 is taken without changing the
        // 600.
        EXPECT_EQ(context->env.resolution, 600u) << c.lines;
    }
}

// Only KRDL as the last word switches the mode. Letter case, blanks around the equals sign, a bare
// line feed and a leading universal exit make no difference, but the blank after @PJL and the word
// LANGUAGE are required.
TEST_F(PjlCommands, EnterSwitchesToThePageLanguage)
{
    struct Case {
        const char *line;
        INT mode;
    };
    const Case cases[] = {
        {"@PJL ENTER LANGUAGE = KRDL\r\n", HST_MODE_BYTECODE},
        {"@pjl enter language=krdl\n", HST_MODE_BYTECODE},
        {"\x1b%-12345X@PJL ENTER LANGUAGE=KRDL\n", HST_MODE_BYTECODE},
        {"@PJL ENTER LANGUAGE = PCL\r\n", HST_MODE_PJL},
        {"@PJL ENTER LANGUAGE = KRDL X\r\n", HST_MODE_PJL},
        {"@PJL ENTER KRDL\r\n", HST_MODE_PJL},
        {"@PJLENTER LANGUAGE = KRDL\r\n", HST_MODE_PJL},
    };
    for (const Case &c : cases) {
        // A row that switched leaves the bytecode mode behind, so the rows that expect no switch
        // would fail without this reset.
        context->streamMode = HST_MODE_PJL;
        Lines(c.line);
        EXPECT_EQ(context->streamMode, c.mode) << c.line;
    }
}

// A job is taken when MODE = PRINTER ends the line, with an optional NAME before it. The value
// PRINTER is compared with its case, unlike the language name in ENTER, and a quoted name keeps
// its quotes in the record.
TEST_F(PjlCommands, JobTakesARecord)
{
    StopWorker();
    struct Case {
        const char *line;
        bool taken;
        const char *name;
    };
    const Case cases[] = {
        {"@PJL JOB MODE = PRINTER\r\n", true, ""},
        {"@PJL JOB NAME = \"Annual report\" MODE = PRINTER\r\n", true, "\"Annual report\""},
        {"@PJL JOB NAME=plain MODE=PRINTER\r\n", true, "plain"},
        {"@PJL JOB NAME = \"x\" MODE = printer\r\n", false, ""},
        {"@PJL JOB NAME \"x\" MODE = PRINTER\r\n", false, ""},
        {"@PJL JOB NAME = \"x\"\r\n", false, ""},
        {"@PJL JOB MODE = PRINTER X\r\n", false, ""},
        {"@PJL JOB\r\n", false, ""},
    };
    for (const Case &c : cases) {
        Lines(c.line);
        // No EOJ is sent here, so the parser stays at entry 0 and each accepted JOB lands there.
        HostJobRecord *job = context->jobs[0];
        ASSERT_EQ(job != nullptr, c.taken) << c.line;
        if (!job)
            continue;
        EXPECT_STREQ(job->name, c.name) << c.line;
        EXPECT_EQ(job->ended, 0);
        EXPECT_EQ(job->copies, 1);
        EXPECT_EQ(job->qty, 1);
        // The environment's tray value is 0 at this point, yet the record holds 1: the record does
        // not take over an unset tray as it stands.
        EXPECT_EQ(job->substituteTray, 1);
        EXPECT_EQ(job->slipSheet, 0);
        pjl_FreeJobRecord(job);
        // The entry must be cleared along with the record. A pointer left behind would make the
        // next JOB find its place occupied, and the test would read freed memory.
        context->jobs[0] = nullptr;
    }
}

TEST_F(PjlCommands, JobNameIsCutTo80Characters)
{
    std::string name(120, 'n');
    // The whole line has 16 + 120 + 15 = 151 characters, well below the line limit of 255, so the
    // cut to 80 comes from the name and not from the line reader.
    Lines("@PJL JOB NAME = " + name + " MODE = PRINTER\r\n");
    ASSERT_NE(context->jobs[0], nullptr);
    EXPECT_EQ(std::string(context->jobs[0]->name), std::string(80, 'n'));
}

// A SET before the JOB reaches the record through the environment; a SET after it changes the open
// record directly.
TEST_F(PjlCommands, JobRecordTakesTheEnvironmentAndLaterSets)
{
    Lines("@PJL SET COPIES = 4\r\n@PJL SET MEDIATYPE = THICK\r\n@PJL JOB MODE = PRINTER\r\n");
    HostJobRecord *job = context->jobs[0];
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->copies, 4);
    EXPECT_EQ(job->mediaType, 1);
    Lines("@PJL SET QTY = 2\r\n@PJL SET DUPLEX = ON\r\n@PJL SET SUBSTITUTETRAY = BIG1\r\n@PJL SET SLIPSHEET = BLANK\r\n");
    // The QTY = 2 sent after the job began puts the record's copies back from 4 to 1, the same
    // exclusion as in the environment.
    EXPECT_EQ(job->copies, 1);
    EXPECT_EQ(job->qty, 2);
    EXPECT_EQ(job->duplex, 1);
    EXPECT_EQ(job->substituteTray, 1);
    EXPECT_EQ(job->slipSheet, 1);
}

// EOJ takes either nothing or NAME = with a quoted name. That name is not matched against the job:
// "Job1" ends a job that was started without one. A malformed EOJ leaves both the record and the
// parser's index alone.
TEST_F(PjlCommands, EojEndsTheOpenJob)
{
    StopWorker();
    struct Case {
        const char *line;
        bool ends;
    };
    const Case cases[] = {
        {"@PJL EOJ\r\n", true},
        {"@PJL EOJ NAME = \"Job1\"\r\n", true},
        {"@PJL EOJ NAME = Job1\r\n", false},
        {"@PJL EOJ NAME\r\n", false},
        {"@PJL EOJ JOB1\r\n", false},
    };
    for (const Case &c : cases) {
        // An accepted EOJ moved the index to 1. It goes back to 0 so that the next JOB uses the
        // entry that this loop reads and frees.
        context->parserJob = 0;
        Lines("@PJL JOB MODE = PRINTER\r\n");
        HostJobRecord *job = context->jobs[0];
        ASSERT_NE(job, nullptr);
        Lines(c.line);
        EXPECT_EQ(job->ended, c.ends ? 1 : 0) << c.line;
        EXPECT_EQ(context->parserJob, c.ends ? 1u : 0u) << c.line;
        pjl_FreeJobRecord(job);
        context->jobs[0] = nullptr;
    }
    // Entry 0 was cleared at the end of the last round, so this EOJ finds no record and must not
    // advance the index.
    context->parserJob = 0;
    Lines("@PJL EOJ\r\n");
    EXPECT_EQ(context->parserJob, 0u) << "EOJ without a job";
}

// JOB fills the entry at parserJob and EOJ moves the index on, from 4 back to 0. A full ring is
// recognized by the entry at the index still holding a record, not by a separate count.
TEST_F(PjlCommands, RingHoldsFiveJobs)
{
    // With the worker running, records could leave the ring during the loop and the sixth job
    // might find room.
    StopWorker();
    for (int i = 0; i < 5; ++i)
        Lines("@PJL JOB NAME = \"j" + std::to_string(i) + "\" MODE = PRINTER\r\n@PJL EOJ\r\n");
    EXPECT_EQ(context->parserJob, 0u) << "the index wraps after 4";
    HostJobRecord *first = context->jobs[0];
    ASSERT_NE(first, nullptr);
    Lines("@PJL JOB NAME = \"sixth\" MODE = PRINTER\r\n");
    EXPECT_EQ(context->jobs[0], first) << "a sixth job is refused";
    EXPECT_STREQ(first->name, "\"j0\"");

    // What follows the refused JOB must not reach the older job at that entry.
    Lines("@PJL SET COPIES = 7\r\n@PJL SET DUPLEX = ON\r\n");
    EXPECT_EQ(first->copies, 1);
    EXPECT_EQ(first->duplex, 0);
    // The index points at an occupied entry here, so the parser has to know that this record is
    // not its own. Reading jobs[parserJob] directly would hand the refused job's settings to j0.
    EXPECT_EQ(pjl_CurrentJob(context), nullptr);
    Lines("@PJL EOJ\r\n");
    EXPECT_EQ(context->parserJob, 0u) << "EOJ of the refused job must not move the ring";

    // Once the worker has let the oldest job go, a new job takes its place.
    pjl_FreeJobRecord(first);
    // Clearing the entry is what makes room; the index has been waiting at 0 since the fifth EOJ.
    context->jobs[0] = nullptr;
    Lines("@PJL JOB NAME = \"sixth\" MODE = PRINTER\r\n");
    ASSERT_NE(context->jobs[0], nullptr);
    EXPECT_STREQ(context->jobs[0]->name, "\"sixth\"");
    // The SET lines after the refused JOB went into the environment, and the new record picks the
    // 7 up from there.
    EXPECT_EQ(context->jobs[0]->copies, 7);
}

// These lines are consumed whole, as Lines checks, but leave neither a setting nor a reply. The
// words of a COMMENT are not read as a command, and a line without the prefix is passed over.
TEST_F(PjlCommands, CommentDefaultAndDinquireChangeNothing)
{
    const char *lines[] = {
        "@PJL COMMENT a = b : c\r\n",
        "@PJL COMMENT SET COPIES = 5\r\n",
        "@PJL DEFAULT POWERSAVE = ON\r\n",
        "@PJL DEFAULT LPARM : KRDL POWERSAVETIME = 30\r\n",
        "@PJL DINQUIRE USBID\r\n",
        "@PJL DEFAULT COPIES = 5\r\n",
        "@PJL UNKNOWN COPIES = 5\r\n",
        "SET COPIES = 5\r\n",
    };
    for (const char *line : lines) {
        Lines(line);
        EXPECT_EQ(context->env.copies, 1u) << line;
        EXPECT_EQ(ReadAll(handle), "") << line;
    }
}

// DEVICE knows ON (1) and VERBOSE (2), while VERBOSE is refused for JOB. TIMED = 30 is accepted as
// input but leaves the switch at 0.
TEST_F(PjlCommands, UstatusSetsTheSwitches)
{
    struct Case {
        const char *line;
        DWORD device, job, page;
    };
    const Case cases[] = {
        {"@PJL USTATUS DEVICE = ON\r\n", 1, 0, 0},
        {"@PJL USTATUS DEVICE = verbose\r\n", 2, 0, 0},
        {"@PJL USTATUS JOB = ON\r\n@PJL USTATUS PAGE = ON\r\n", 0, 1, 1},
        {"@PJL USTATUS JOB = VERBOSE\r\n", 0, 0, 0},
        {"@PJL USTATUS TIMED = 30\r\n", 0, 0, 0},
        {"@PJL USTATUS DEVICE\r\n", 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Cleared for each row, because a switch stays on until something turns it off.
        context->ustatus = {};
        Lines(c.line);
        EXPECT_EQ(context->ustatus.device, c.device) << c.line;
        EXPECT_EQ(context->ustatus.job, c.job) << c.line;
        EXPECT_EQ(context->ustatus.page, c.page) << c.line;
        EXPECT_EQ(context->ustatus.timed, 0u) << c.line;
    }
    // All three are turned on first, so that the refused USTATUSOFF X has something to leave
    // standing and the plain one something to clear.
    Lines("@PJL USTATUS DEVICE = ON\r\n@PJL USTATUS JOB = ON\r\n@PJL USTATUS PAGE = ON\r\n");
    Lines("@PJL USTATUSOFF X\r\n");
    EXPECT_EQ(context->ustatus.device, 1u) << "USTATUSOFF with a further word is refused";
    Lines("@PJL USTATUSOFF\r\n");
    EXPECT_EQ(context->ustatus.device + context->ustatus.job + context->ustatus.page + context->ustatus.timed, 0u);
}

// Each reply repeats the command line and ends with a form feed, by which a reader can tell where
// it stops. A further word, an unknown topic or no topic gives no reply at all.
TEST_F(PjlCommands, InfoRepliesByteForByte)
{
    // Three different numbers show which field feeds which line: TOTAL comes from the free memory
    // in sBlock and LARGEST from type2Block. The MEMORY line of CONFIG also shows the 65536 of the
    // largest block, not the total.
    device.SetU32(device.sBlock, 32, 12345);      // page count
    device.SetU32(device.sBlock, 36, 8388608);    // free memory
    device.SetU32(device.type2Block, 12, 65536);  // largest free block
    struct Case {
        const char *line;
        std::string reply;
    };
    const Case cases[] = {
        {"@PJL INFO ID\r\n", "@PJL INFO ID\r\n\"Linoria 480(T.B.D.)\"\r\n\f"},
        {"@PJL INFO STATUS\r\n", "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\r\nONLINE=TRUE\r\n\f"},
        {"@PJL INFO PAGECOUNT\r\n", "@PJL INFO PAGECOUNT\r\nPAGECOUNT=12345\r\n\f"},
        {"@PJL INFO MEMORY\r\n", "@PJL INFO MEMORY\r\nTOTAL=8388608\r\nLARGEST=65536\r\n\f"},
        {"@PJL INFO CONFIG\r\n",
         "@PJL INFO CONFIG\r\nIN TRAYS [2 ENUMERATED]\r\n\tINTRAY1\r\n\tINTRAY2\r\nOUT TRAYS [1 ENUMERATED]\r\n"
         "\tOUTTRAY1\r\nPAPERS [11 ENUMERATED]\r\n\tLETTER\r\n\tLEGAL\r\n\tA3\r\n\tB4\r\n\tA4\r\n\tB5\r\n\tA5\r\n"
         "\tJapanese Postcard\r\n\tJapanese Double Postcard\r\n\tYoukei Size 4\r\n\tFREESIZE\r\n"
         "LANGUAGES [2 ENUMERATED]\r\n\tVPJL\r\n\tKRDL\r\nUSTATUS [4 ENUMERATED]\r\n\tDEVICE\r\n\tJOB\r\n\tPAGE\r\n"
         "\tTIMED\r\nMEMORY=65536\r\nDISPLAY LINES=0\r\nDISPLAY CHARACTER SIZE=0\r\n\f"},
        {"@PJL INFO VARIABLES\r\n",
         "@PJL INFO VARIABLES\r\nCOPIES=1 [2 RANGE]\r\n\t1\r\n\t999\r\nDUPLEX=OFF [2 ENUMERATED]\r\n\tOFF\r\n\tON\r\n"
         "MEDIATYPE=PAPER [5 ENUMERATED]\r\n\tPAPER\r\n\tTHICK\r\n\tTRANSPARENCY\r\n\tENVELOPE\r\n\tLABEL\r\n"
         "QTY=1 [2 RANGE]\r\n\t1\r\n\t999\r\nRESOLUTION=600 [1 ENUMERATED]\r\n\t600\r\n\f"},
        {"@PJL INFO USTATUS\r\n",
         "@PJL INFO USTATUS\r\nDEVICE=OFF [3 ENUMERATED]\r\n\tOFF\r\n\tON\r\n\tVERBOSE\r\nJOB=OFF [2 ENUMERATED]\r\n"
         "\tOFF\r\n\tON\r\nPAGE=OFF [2 ENUMERATED]\r\n\tOFF\r\n\tON\r\nTIMED=0 [1 RANGE]\r\n\t0\r\n\f"},
        {"@PJL INFO ID X\r\n", ""},
        {"@PJL INFO FONTS\r\n", ""},
        {"@PJL INFO\r\n", ""},
    };
    for (const Case &c : cases) {
        Lines(c.line);
        // Reading everything also empties the queue, so a leftover of one case cannot show up in
        // the next.
        EXPECT_EQ(ReadAll(handle), c.reply) << c.line;
    }
}

// The same replies as above, now with changed settings: the current value stands before the
// bracket while the list of choices stays the same. JOB was not switched and still reads OFF.
TEST_F(PjlCommands, InfoVariablesAndUstatusFollowTheSettings)
{
    Lines("@PJL SET COPIES = 12\r\n@PJL SET DUPLEX = ON\r\n@PJL SET MEDIATYPE = TRANSPARENCY\r\n"
          "@PJL USTATUS DEVICE = VERBOSE\r\n@PJL USTATUS PAGE = ON\r\n@PJL INFO VARIABLES\r\n@PJL INFO USTATUS\r\n");
    std::string all = ReadAll(handle);
    EXPECT_NE(all.find("COPIES=12 [2 RANGE]\r\n"), std::string::npos);
    EXPECT_NE(all.find("DUPLEX=ON [2 ENUMERATED]\r\n"), std::string::npos);
    EXPECT_NE(all.find("MEDIATYPE=TRANSPARENCY [5 ENUMERATED]\r\n"), std::string::npos);
    EXPECT_NE(all.find("DEVICE=VERBOSE [3 ENUMERATED]\r\n"), std::string::npos);
    EXPECT_NE(all.find("JOB=OFF [2 ENUMERATED]\r\n"), std::string::npos);
    EXPECT_NE(all.find("PAGE=ON [2 ENUMERATED]\r\n"), std::string::npos);
}

TEST_F(PjlCommands, InfoAsksTheDeviceFirst)
{
    Lines("@PJL INFO CONFIG\r\n");
    std::vector<BYTE> letters;
    {
        // The device's list of writes is shared with other threads, so it is read under the
        // device's lock.
        std::lock_guard<std::mutex> hold(device.lock);
        for (const std::vector<BYTE> &w : device.writes)
            letters.push_back(w.size() > 1 ? w[1] : 0);
    }
    // Outside a session each request opens and closes one: 'S' (type 0), then type 2.
    EXPECT_EQ(letters, (std::vector<BYTE>{'@', '`', 'A', '@', '`', 'A'}));
    // Entries 1 and 4 are the two requests, each between an opening '@' and a closing 'A'; byte 6
    // of a request holds its type.
    EXPECT_EQ(device.writes[1][6], 0);
    EXPECT_EQ(device.writes[4][6], 2);
}

// A device failure costs the reply but not the command: Lines still sees all bytes taken, and
// nothing partial is queued.
TEST_F(PjlCommands, InfoWithoutADeviceAnswerQueuesNothing)
{
    device.replyTypeOverride = 'X';
    Lines("@PJL INFO PAGECOUNT\r\n");
    EXPECT_EQ(ReadAll(handle), "");
    device.replyTypeOverride = 0;
    {
        std::lock_guard<std::mutex> hold(device.lock);
        // The scripted -1 makes a device write fail once, where the case above had an answer of
        // the wrong type.
        device.writeScript.push_back(-1);
    }
    Lines("@PJL INFO MEMORY\r\n");
    EXPECT_EQ(ReadAll(handle), "");
    Lines("@PJL INFO PAGECOUNT\r\n");
    // The failures leave nothing behind: the next request works again, and the count is 0 because
    // this test set none.
    EXPECT_EQ(ReadAll(handle), "@PJL INFO PAGECOUNT\r\nPAGECOUNT=0\r\n\f");
}

TEST_F(PjlCommands, ReadSplitsAReplyAtAnyByte)
{
    Lines("@PJL INFO ID\r\n");
    // Ten bytes hold exactly "@PJL INFO ", so the first read ends inside the first line and the
    // rest must stay queued.
    BYTE buffer[10];
    DWORD got = 0xdeadbeef;
    ASSERT_TRUE(PYX_Read(handle, buffer, sizeof(buffer), &got));
    EXPECT_EQ(std::string((const char *)buffer, got), "@PJL INFO ");
    EXPECT_EQ(ReadAll(handle), "ID\r\n\"Linoria 480(T.B.D.)\"\r\n\f");
    // An empty queue is not an error: the read succeeds and reports 0 bytes.
    ASSERT_TRUE(PYX_Read(handle, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 0u);
}

} // namespace
