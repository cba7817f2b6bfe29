// The job and page sequencer, the library session and the work-file base as
// the document and page calls see them. Until the sequencer and the output
// channel are built, each of these is a seam: it keeps the job state bits the
// frame and the escapes rely on, records that it was called, and succeeds
// unless a test has told it to fail (job_FailSeam).
#pragma once

#include "gdv.h"

#include <string>
#include <vector>

// Document level: 0 done, -1 failed.
INT job_PrepareDoc(Pdev *pdev, HANDLE printer);                     // clears the job state
INT job_Start(Pdev *pdev, const WCHAR *document, const WCHAR *output);  // sets JOB_OPEN
INT job_SetJobId(Pdev *pdev, DWORD jobId);
INT job_End(Pdev *pdev);       // clears JOB_OPEN and JOB_PAGE_BEGUN; -1 when aborted or not open
INT job_Abort(Pdev *pdev);     // clears JOB_OPEN, sets JOB_ABORTED
INT job_Release(Pdev *pdev);   // forgets the channel and clears the state word
INT job_MarkReset(Pdev *newPdev, Pdev *oldPdev);  // sets JOB_AFTER_RESET
INT job_HasPageBegun(const Pdev *pdev);          // 1 with JOB_OPEN and JOB_PAGE_BEGUN
// Page level: the first page-opening call sets JOB_PAGE_BEGUN, JOB_SIDE_ACTIVE
// and JOB_PAGE_OPEN; job_SendPage opens the page when none is open, then ends it.
INT job_EnsurePageOpen(Pdev *pdev);
INT job_SendPage(Pdev *pdev);
// The application-escape state of a new record.
INT job_InitAppEscapeState(Pdev *pdev);

// ---- overlay passes (job_state.cpp) ----

// Switches the stamp and annotation passes; -1 unless the job is open, its
// first page has begun and a side is active. Starting a stamp pass in a job
// without a stamp answers -1 and leaves the stamp pass on.
INT job_SetOverlayPass(Pdev *pdev, INT stamp, INT annotation);
// 1 during a stamp pass of a job with a stamp, else 0.
INT job_IsStampPass(const Pdev *pdev);
// 1 when the current drawing must ignore the clip (an annotation pass, or the
// stamp pass of a once-per-sheet stamp), else 0.
INT job_IsUnclippedPass(const Pdev *pdev);
// The stamp-pattern option during a stamp pass with a stamp, else 0.
INT job_UsesStampPattern(const Pdev *pdev);

// The library session of the document's channel.
INT pdl_OpenSession(Pdev *pdev);
INT pdl_CloseSession(Pdev *pdev);

// The registry base of the process's work-file list.
INT och_SetTempKeyBase(const WCHAR *base);
// The base last set ("" before the first).
std::basic_string<WCHAR> och_GetTempKeyBase();

// ---- test controls of the seams ----
// The seams called since the last clear, by name, oldest first.
std::vector<std::string> job_SeamCalls();
void job_ClearSeamCalls();
// The count-th next call of the named seam (1 = the next one) fails; 0 ends it.
void job_FailSeam(const char *name, int count);
