// The overlay passes of the job state: when they may be switched and what
// drawing learns from them.
#include "job/job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Checks job_SetOverlayPass and the three queries that drawing asks afterwards, by writing
// jobState and jobOptions directly instead of running a job. Each case starts from its own
// all-zero Pdev, so a flag or option it does not set is off and nothing carries over from the case
// before. The tests go from refused states, to a stamp pass without a stamp, to a table of
// accepted passes.
struct PdevHolder {
    std::unique_ptr<Pdev> pdev = std::make_unique<Pdev>();
    PdevHolder()
    {
        std::memset(pdev.get(), 0, sizeof(Pdev));
    }
};

const DWORD kReady = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;

TEST(JobOverlayPass, IsRefusedUnlessTheJobIsOpenWithAPageBegunAndASideActive)
{
    for (DWORD state :
         {0u, JOB_OPEN, JOB_OPEN | JOB_PAGE_BEGUN, JOB_OPEN | JOB_SIDE_ACTIVE, JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE}) {
        PdevHolder h;
        h.pdev->jobState.state = state;
        // With a stamp in the job, the missing state bits are the only reason left for the
        // refusal.
        h.pdev->jobOptions.stampPerPage = 1;
        EXPECT_EQ(job_SetOverlayPass(h.pdev.get(), 1, 1), -1) << state;
        EXPECT_EQ(h.pdev->jobState.stampPass, 0u) << state;
        EXPECT_EQ(h.pdev->jobState.annotationPass, 0u) << state;
    }
    EXPECT_EQ(job_SetOverlayPass(nullptr, 1, 0), -1);
    EXPECT_EQ(job_IsStampPass(nullptr), 0);
    EXPECT_EQ(job_IsUnclippedPass(nullptr), 0);
    EXPECT_EQ(job_UsesStampPattern(nullptr), 0);
}

TEST(JobOverlayPass, AStampPassWithoutAStampIsRefusedButStaysOn)
{
    PdevHolder h;
    h.pdev->jobState.state = kReady;
    // Preset to 1 while the call below asks for 0, so a refusal that stored its argument would
    // show.
    h.pdev->jobState.annotationPass = 1;
    EXPECT_EQ(job_SetOverlayPass(h.pdev.get(), 1, 0), -1);
    EXPECT_EQ(h.pdev->jobState.stampPass, 1u);
    EXPECT_EQ(h.pdev->jobState.annotationPass, 1u);  // untouched by the refusal
    EXPECT_EQ(job_IsStampPass(h.pdev.get()), 0);
    // annotationPass is still 1 here, yet the answer is 0; in the table below the same field gives
    // 1 when no stamp pass is on.
    EXPECT_EQ(job_IsUnclippedPass(h.pdev.get()), 0);
    // A second begin finds the pass on and goes through; the end clears it.
    EXPECT_EQ(job_SetOverlayPass(h.pdev.get(), 1, 0), 0);
    EXPECT_EQ(h.pdev->jobState.annotationPass, 0u);
    EXPECT_EQ(job_SetOverlayPass(h.pdev.get(), 0, 0), 0);
    EXPECT_EQ(h.pdev->jobState.stampPass, 0u);
}

// What drawing is told in each pass, for each kind of stamp.
TEST(JobOverlayPass, QueriesFollowThePassAndTheStampKind)
{
    struct Case {
        const char *name;
        INT perSheet, perPage, pattern;
        INT stamp, annotation;
        INT isStamp, unclipped, usesPattern;
    } cases[] = {
        {"no pass draws clipped", 0, 1, 1, 0, 0, 0, 0, 0},
        {"annotation pass is unclipped", 0, 1, 1, 0, 1, 0, 1, 0},
        {"per-page stamp is clipped", 0, 1, 1, 1, 0, 1, 0, 1},
        {"per-sheet stamp is unclipped", 1, 0, 0, 1, 0, 1, 1, 0},
        {"stamp with annotation is unclipped", 0, 1, 0, 1, 1, 1, 1, 0},
        {"annotation without a stamp in the job", 0, 0, 1, 0, 1, 0, 1, 0},
    };
    for (const Case &c : cases) {
        PdevHolder h;
        h.pdev->jobState.state = kReady;
        h.pdev->jobOptions.stampPerSheet = c.perSheet;
        h.pdev->jobOptions.stampPerPage = c.perPage;
        h.pdev->jobOptions.stampPattern = c.pattern;
        // The queries mean nothing after a refused pass, so a failure here ends the whole test and
        // later rows do not run.
        ASSERT_EQ(job_SetOverlayPass(h.pdev.get(), c.stamp, c.annotation), 0) << c.name;
        EXPECT_EQ(job_IsStampPass(h.pdev.get()), c.isStamp) << c.name;
        EXPECT_EQ(job_IsUnclippedPass(h.pdev.get()), c.unclipped) << c.name;
        EXPECT_EQ(job_UsesStampPattern(h.pdev.get()), c.usesPattern) << c.name;
    }
}

}  // namespace
