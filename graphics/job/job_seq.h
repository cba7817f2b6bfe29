// The job and page sequencer's inner steps: sides and sheets, the inserted,
// separator and trailing sheets, the job start and end, and the page commands
// that go to the command layer or, while the page store captures a side, into
// the store as records, and the steps on the document's output channel. The
// document and page calls of job.h drive them.
#pragma once

#include "gdv.h"
#include "job.h"
#include "job_page.h"
#include "job_start.h"

// Bits of JobState::capture.
#define JOB_CAPTURE_SIDE 0x1u        // a side is being captured
#define JOB_CAPTURE_SETUP 0x4u       // page setups become records
#define JOB_CAPTURE_SHOW 0x8u        // show pages become records
#define JOB_CAPTURE_END 0x10u        // end pages become records
#define JOB_CAPTURE_TRANSFORM 0x20u  // page transforms become records
#define JOB_CAPTURE_STORE 0x8000u    // a page store is open

// ---- side and sheet level ----
INT job_BeginFirstPage(Pdev *pdev);
INT job_BeginSide(Pdev *pdev);
INT job_OpenPage(Pdev *pdev);
INT job_EndPage(Pdev *pdev);
INT job_EndSide(Pdev *pdev);
// Ends the current sheet with a blank back side, printed when forced.
INT job_CompleteSheet(Pdev *pdev, INT force);
// The page counters; 1 when the side is full after this page.
INT job_CountPage(Pdev *pdev);
// The side counters; answers 1.
INT job_CountSide(Pdev *pdev);
// Clears and resets the command layer's state cache when forced or asked for every side.
INT job_ResetCommandLayer(Pdev *pdev, INT force);
// After a reset: the paper of the new device context.
INT job_RefreshGeometry(Pdev *pdev);
// A separator sheet's blank back, below the stream version whose device makes it.
INT job_EmitSeparatorBack(Pdev *pdev);
// Frees the job's objects; -1 when a free failed.
INT job_Cleanup(Pdev *pdev);
// The cover page of recipient 0 at the first page of a fax job with a cover
// sheet (counted as a page on a fax queue).
INT job_EmitFaxCover(Pdev *pdev);
// The option of the job that needs the page store or the fax steps (a name
// for the trace), or null when the job prints straight to the library.
const WCHAR *job_StoredJobOption(const Pdev *pdev);

// ---- job start and end ----
INT job_EmitJobStart(Pdev *pdev, DWORD recipient);
INT job_EmitJobEnd(Pdev *pdev);
// Builds the header (JOB_BLOCK_HEADER) or trailer block, keeps it in the
// session's slot in place of the one there (which is freed) and sends it.
INT job_BuildJobBlock(Pdev *pdev, INT which, DWORD recipient);

// ---- page commands ----
INT job_SetupSidePage(Pdev *pdev);
INT job_EmitPageSetup(Pdev *pdev, const JobPageSetup *setup);
INT job_EmitBlankPage(Pdev *pdev, SHORT tray);
INT job_EmitPagePlacement(Pdev *pdev);
INT job_ShowPage(Pdev *pdev);
INT job_EndDevicePage(Pdev *pdev);
INT job_SetGraphicsMode(Pdev *pdev);
INT job_StartDevicePage(Pdev *pdev);

// ---- channel steps, with the device record (job_channel.cpp) ----

// A new channel with the resource module; capture 0.
INT job_CreateChannel(Pdev *pdev);
// Destroys the channel; capture 0, pointer cleared.
INT job_DestroyChannel(Pdev *pdev);
// Opens the channel on the job options' printer; census off, capture 0.
INT job_OpenChannel(Pdev *pdev);
// Closes the channel when it has a printer; always 0.
INT job_CloseChannel(Pdev *pdev, INT success);
// Closes the job's own handle, or the RAW job the channel is on.
INT job_CloseJobChannel(Pdev *pdev, INT success);
// Opens the channel on a new RAW job of the job's printer.
INT job_OpenRawJob(Pdev *pdev);
// Writes raw bytes once the page has begun; 0/-1.
INT job_WriteRaw(Pdev *pdev, DWORD length, const void *bytes);
// Ends the job copy; always 0.
INT job_EndJobCopy(Pdev *pdev);
// The fax cover page's writers on the channel: the form-reference record in a buffer of the size asked for; nothing when 0.
INT job_WriteCoverData(Pdev *pdev);
// The cover file in pieces of 16,384 bytes; after a failed write the rest is
// read, not written.
INT job_CopyCoverFile(Pdev *pdev);
// The cover text records of the recipient.
INT job_WriteCoverText(Pdev *pdev, const FaxRecipient *recipient);
