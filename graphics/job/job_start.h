// Job start and end: the job header and trailer blocks handed to the
// page-description library and recorded by the channel, the @BKTP value
// written over the header's placeholder, the PCL XL stream header line and the
// user name of a header built here.
//
// A job block is a JobBlockHead (pdl_library.h) followed by payloadLength
// bytes; no terminating zero follows the payload. A header block's payload is
// the header text and, for PCL XL, the stream header line; a trailer block's
// is the universal exit and the end-of-job line.
#pragma once

#include "gdv.h"
#include "pdl_library.h"

// Which block job_JobBlockSize and job_FillJobBlock make.
#define JOB_BLOCK_TRAILER 0
#define JOB_BLOCK_HEADER 1

// The spaces the header builder leaves for the @BKTP value: 38 with
// attribute lines (room for @PJL SET JOBATTR="@BKTP=65535"), else 20.
#define JOB_BKTP_PLACEHOLDER_ATTRIBUTES 38u
#define JOB_BKTP_PLACEHOLDER_PLAIN 20u

// The stream header line's buffer: the longest line (versions of three
// decimal bytes) with its line feed, and a terminating zero.
#define JOB_STREAM_HEADER_BYTES 48u
// The page-description type of the render block that asks for the line.
#define JOB_STREAM_HEADER_LANGUAGE PDL_LANGUAGE_PCLXL

// The trailer's end-of-job lines: with attribute lines (model capability
// JHF_ATTRIBUTE_LINES) and without.
#define JOB_EOJ_ATTRIBUTES "@PJL EOJ"
#define JOB_EOJ_PLAIN "@EOJO"
// Spare bytes allowed for each part of a trailer.
#define JOB_TRAILER_SPARE 5u

// The characters of a user name, its terminating zero not counted.
#define JOB_USER_NAME_CHARS 64u
// Where the user name goes in the header request's per-copy text.
#define JOB_USER_NAME_OFFSET 50u

// The payload of a job block.
inline CHAR *job_BlockPayload(JobBlockHead *block)
{
    return reinterpret_cast<CHAR *>(block + 1);
}
inline const CHAR *job_BlockPayload(const JobBlockHead *block)
{
    return reinterpret_cast<const CHAR *>(block + 1);
}

// Writes the @BKTP value over the placeholder at offset in the header text of
// length bytes: "@PJL SET JOBATTR="@BKTP=n"" with the model's attribute lines,
// else "@BKTP=n", no terminating zero, the placeholder's other spaces left as
// they are. An offset of 0 means no placeholder: nothing is written. 1 when
// done, 0 when the placeholder does not lie wholly inside the text.
INT job_FillBktpPlaceholder(ModelFile *mainFile, ModelFile *linkedFile, WORD value, DWORD offset, CHAR *text,
                            DWORD length);

// The stream header line of a stream version as device item 8205 reads
// (clamped first) into out (JOB_STREAM_HEADER_BYTES, or null): its length in
// bytes, the line feed included; out ends with a zero after it.
INT job_StreamHeaderLine(DWORD version, CHAR *out);
// The record's stream header line when the library session's render block
// asks for PCL XL: its length (out may be null); 0 without a session or for
// any other page-description type.
INT job_FormatStreamHeader(Pdev *pdev, CHAR *out);

// The name the job header is built for: the logon name, or for the system
// account (and when there is no logon name) the machine's "DefaultUserName"
// of the Winlogon key. 0 with at most 64 characters and a zero in name; -1
// with an empty name when neither gives one.
INT job_GetUserName(WCHAR name[JOB_USER_NAME_CHARS + 1]);

// The sheet sides of a booklet of pages first to last: ((last + 6) / 4) x 2 - 1
// with a one-sided cover from page 0, else ((last - first + 4) / 4) x 2; 0
// for an empty range.
INT job_BookletSideCount(INT first, INT last, INT cover);

// The bytes the header (recipient's table entry, or one built here) or the
// trailer block needs; 0/-1. A header built here is given the builder's bound,
// the stream header line and the builder's terminating zero, which lies
// outside the payload.
INT job_JobBlockSize(Pdev *pdev, INT which, DWORD recipient, DWORD *bytes);
// Makes the block in the capacity bytes given: the head's total size and
// payload length, then the payload; 0/-1. A header from the record's header
// table takes entry number recipient, checked at use: the index below the
// count, the length within the bound and, when the @BKTP value is filled in,
// the placeholder inside the entry. A header built here fails without a user
// name.
INT job_FillJobBlock(Pdev *pdev, INT which, DWORD recipient, JobBlockHead *block, DWORD capacity);

// The smoothing value of the start-job command: 2 with raster smoothing on, else 0.
INT job_GetSmoothingMode(Pdev *pdev);
// The pattern resolution sent at job start: the DEVMODE's print quality when
// the settings take the pattern resolution from it, else the pattern
// resolution setting; 200 for 0 (and 0 for a null record).
WORD job_GetPatternResolution(Pdev *pdev);
// The resolution given for a pattern resolution of 0.
#define JOB_PATTERN_RESOLUTION_DEFAULT 200u

// The empty hook of the job log, the optional job-start steps, the
// device-side blank-side handling and the job-attribute calls (started,
// filled, given a page entry, freed): 0.
INT job_NoOp();
