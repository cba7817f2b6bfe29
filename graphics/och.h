// The output channel of a document: everything the graphics module writes
// itself (display-list bytes, job header and trailer payloads, cover pages)
// passes through one OutputChannel, which buffers small writes and sends them
// by its mode to the spooler, the page store's work file, the job-copy file or
// the spooler and the job-copy file together. The channel also holds the page
// store (work file, page index, page information, cursor), the library
// session's pointer and the session's live-block counter.
//
// Work files are temporary files named "VTP*.tmp" by the system in the first
// usable folder; each live one is listed in the local machine's registry under
// the process's base text so that what a failed job left behind is deleted by
// the next channel open. The page store keeps stored pages one after the
// other in its work file: display-list bytes with tagged records inserted.
//
// Every operation answers 0 for success and -1 for failure unless its line
// says otherwise.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

struct Pdev;
struct PdlSession;

// ---- channel modes ----

typedef SHORT ChannelMode;
constexpr ChannelMode CHANNEL_CLOSED = 0;            // no printer; writes fail
constexpr ChannelMode CHANNEL_PRINTER = 1;           // writes go to the spooler
constexpr ChannelMode CHANNEL_STORE = 2;             // writes go to the page store's work file
constexpr ChannelMode CHANNEL_FILE = 3;              // writes go to the job-copy file only (while it opens)
constexpr ChannelMode CHANNEL_PRINTER_AND_FILE = 4;  // writes go to the spooler and the job-copy file

// Bytes the channel buffers before a write goes out.
#define OCH_BUFFER_SIZE 2048
// The largest piece handed to WritePrinter at once.
#define OCH_PRINTER_PIECE 1000000u
// The string of the job-copy write failure once a job copy starts.
#define OCH_COPY_MESSAGE 4

// ---- growable record arrays ----

// An array of equal records in zero-filled global memory. Growth past 65,535
// records fails rather than wrapping the 16-bit capacity.
typedef struct RecordArray {
    WORD capacity;    // records allocated
    WORD recordSize;  // bytes a record
    WORD growth;      // records added by each growth
    BYTE *memory;     // capacity x recordSize bytes, or null
} RecordArray;

// All fields 0, no memory.
void och_ArrayInit(RecordArray *array);
// Memory for growth records of recordSize bytes (capacity = growth); -1 when
// a size or the growth is 0 or the memory cannot be had.
INT och_ArrayAllocate(RecordArray *array, WORD recordSize, WORD growth);
// Capacity + growth records, the contents kept; -1 (nothing changed) when the
// memory cannot be had or the capacity would pass 65,535.
INT och_ArrayGrow(RecordArray *array);
// Copies record i in or out; -1 when i is not below the capacity.
INT och_ArrayPut(RecordArray *array, WORD i, const void *record);
INT och_ArrayGet(const RecordArray *array, WORD i, void *record);
// Sets every byte of record i; -1 when i is not below the capacity.
INT och_ArrayClear(RecordArray *array, WORD i, BYTE value);
// Frees the memory; all fields 0.
void och_ArrayFree(RecordArray *array);

// ---- work files ----

// A temporary file of the page store or the image spool. Offsets are 64-bit
// inside; the page store keeps its own offsets below 2 GiB (see below).
typedef struct WorkFile {
    HMODULE messageModule;  // the resource module whose strings the retry box shows
    HANDLE file;            // INVALID_HANDLE_VALUE when none
    WCHAR name[MAX_PATH];   // empty when none
    ULONGLONG size;         // the file's end offset
    ULONGLONG position;     // the current offset
    INT isOpen;             // 0 once a write was given up: every later use fails
    BYTE imageSpool;        // 1 for the image queue's own work file
} WorkFile;

// Resets the record (no handle, empty name, offsets 0, closed) for the message
// module; with clean 1 it first deletes the stale work files of the registry
// list. Always 0.
INT och_InitWorkFile(WorkFile *work, INT clean, HMODULE messageModule);
// Deletes the file the record had, then makes, creates and lists a new one.
INT och_CreateWorkFile(WorkFile *work);
// Closes, deletes and unlists the file, then resets the record; -1 when the
// close or the delete failed.
INT och_DeleteWorkFile(WorkFile *work);
// 1 when the record has a handle and is open, else -1.
INT och_IsWorkFileOpen(const WorkFile *work);
// Writes at the current position, asking to retry a failed write; the bytes
// written, or -1.
INT och_WriteWorkFile(WorkFile *work, const void *bytes, DWORD length);
// Reads at the current position; the bytes read, or -1 unless open and
// position + length <= size.
INT och_ReadWorkFile(WorkFile *work, void *buffer, DWORD length);
// Moves to offset (0 <= offset <= size); the new position, or -1.
LONGLONG och_SeekWorkFile(WorkFile *work, ULONGLONG offset);
// Moves to the end; the end offset, or -1.
LONGLONG och_SeekWorkFileEnd(WorkFile *work);
// The file's end offset (0 for a null record).
ULONGLONG och_GetWorkFileSize(const WorkFile *work);
// A new temporary file "VTP*.tmp" made by the system in the first folder that
// works: the temporary, Windows, system and current folder. 1 with the name,
// or -1 with an empty name when no folder gives one (a fixed name would be
// shared by concurrent jobs).
INT och_MakeTempName(WCHAR name[MAX_PATH]);
// The retry box of a failed work-file write; the box's answer (IDCANCEL for a
// null record).
int och_AskRetryWrite(const WorkFile *work);

// The registry base of the process's work-file list (ending with a
// backslash). A base longer than 127 characters is not taken: the old one
// stays and -1 is answered; -1 for null.
INT och_SetTempKeyBase(const WCHAR *base);
// A copy of the base as it stands.
std::basic_string<WCHAR> och_GetTempKeyBase();
// Lists or unlists a work file under HKEY_LOCAL_MACHINE: base + "TempFile\" +
// the path with '/' for '\', default value the local creation time.
INT och_RegisterWorkFile(const WCHAR *path);
INT och_UnregisterWorkFile(const WCHAR *path);
// Deletes the listed work files that can be opened and unlists them; entries
// that name anything but a "VTP*.tmp" in one of the temporary-name folders are
// dropped with their files untouched. 0 when the walk ended normally.
INT och_CleanStaleTempFiles();

// ---- page store format ----

// A tagged record inside a stored page; integers little-endian. The link is
// the distance from this header to the next record header of the page, 0 for
// the page's last record.
typedef struct StoreRecordHeader {
    WORD tag;     // STORE_TAG_*
    WORD length;  // payload bytes after the header
    DWORD link;
} StoreRecordHeader;
static_assert(sizeof(StoreRecordHeader) == 8);
static_assert(offsetof(StoreRecordHeader, link) == 4);

#define STORE_TAG_PAGE_SETUP 0  // payload the job's page setup (StorePageSetup)
#define STORE_TAG_SHOW_PAGE 1   // no payload
#define STORE_TAG_END_PAGE 2    // no payload
#define STORE_TAG_TRANSFORM 3   // payload the page transform, six f32

// Payload of STORE_TAG_PAGE_SETUP.
#define STORE_PAGE_SETUP_SIZE 56
// Payload of STORE_TAG_TRANSFORM.
#define STORE_TRANSFORM_SIZE 24

// Where a stored page lies in the work file; one per stored page.
typedef struct PageIndexEntry {
    INT start;        // first byte of the page
    INT end;          // the page's end offset
    INT firstRecord;  // the page's first record header, -1 when it has none
} PageIndexEntry;
static_assert(sizeof(PageIndexEntry) == 12);

// The page store's reader and writer position.
#define STORE_IDLE 0
#define STORE_READING 1
#define STORE_WRITING 2
typedef struct StoreCursor {
    SHORT state;         // STORE_IDLE, STORE_READING, STORE_WRITING
    DWORD firstRecord;   // 0xFFFFFFFF none
    DWORD lastRecord;    // the last record header written, 0xFFFFFFFF none
    INT nextRecord;      // the next record header to read (the end when none)
    DWORD end;           // writing: where the next record goes; reading: the page's end
    DWORD readPosition;  // reading: the next byte handed out
    DWORD stretchStart;  // reading: where the current run of display-list bytes began
} StoreCursor;

// The store's work file stays below this size, so that every offset fits the
// 32-bit fields of the index and the links.
#define STORE_MAX_SIZE 0x7FFFFFFFu

// ---- the channel ----

// Zero-filled global memory owned by the device record.
typedef struct OutputChannel {
    ChannelMode mode;
    HANDLE printer;         // the job's own handle or a RAW job's; null when closed
    WORD firstPage;         // the page store's first page number
    WORD pageCount;         // pages stored
    RecordArray pageInfos;  // one page-information record a stored page
    DWORD buffered;         // bytes waiting in the buffer
    BYTE buffer[OCH_BUFFER_SIZE];
    WorkFile store;         // the page store's work file
    HMODULE messageModule;  // whose strings the write-failure box shows
    HANDLE copyFile;        // the job-copy file, INVALID_HANDLE_VALUE when none
    DWORD copyMessage;      // string of the job-copy write failure (0, or OCH_COPY_MESSAGE)
    WCHAR *copyPath;        // a job copy's own name while it is written under copyTemp, or null
    WCHAR *copyTemp;        // the name the job copy is written under (copyPath and OCH_COPY_TEMP_SUFFIX)
    BOOL copyFailed;        // a write of the job copy's output failed: the copy is not kept
    RecordArray pageIndex;  // PageIndexEntry a stored page
    StoreCursor cursor;
    PdlSession *session;  // the library session, or null
    INT liveBlocks;       // blocks the session allocated and has not freed
} OutputChannel;

// A new closed channel (caller owns; och_Destroy frees it), or null.
OutputChannel *och_Create(HMODULE messageModule);
// No stored pages, both arrays empty, the store's work file record reset.
INT och_Reset(OutputChannel *channel);
// Closes the copy file, deletes the store's work file with its list entry,
// frees the arrays and the record. 0 for null.
INT och_Destroy(OutputChannel *channel);
// Cleans stale work files and opens on the job's own printer handle (mode 1);
// a null handle leaves it closed and answers -1. The output name, document
// name and value are carried but not used.
INT och_OpenOnJob(OutputChannel *channel, HANDLE printer, const WCHAR *outputName, const WCHAR *documentName,
                  ULONGLONG value);
// Opens on a new RAW job of the same printer (mode 1); -1 and closed when the
// job cannot be made.
INT och_OpenRawJob(OutputChannel *channel, HANDLE printer, const WCHAR *outputName, const WCHAR *documentName,
                   ULONGLONG value);
// 1 when the channel has a printer handle, else 0.
INT och_HasPrinter(const OutputChannel *channel);
// Flushes and forgets the job's handle (the spooler owns it); closed after.
// The flush result; -1 without a handle.
INT och_CloseOnJob(OutputChannel *channel, INT success);
// Flushes and ends, then closes the RAW job; closed after in every case. -1
// when a step failed, else the flush result.
INT och_CloseRawJob(OutputChannel *channel, INT success);
// Flushes, then takes the mode; -1 when the current mode is not 0 to 4 or the
// new one is not.
INT och_SetMode(OutputChannel *channel, ChannelMode mode);
// Buffers or writes the bytes by the mode; length, or -1.
INT och_Write(OutputChannel *channel, DWORD length, const void *bytes);
// Sends the buffered bytes by the mode.
INT och_Flush(OutputChannel *channel);
// WritePrinter in pieces of at most OCH_PRINTER_PIECE bytes; TRUE with the
// total written, FALSE with 0 when a piece failed or wrote short.
BOOL och_WritePrinterChunked(HANDLE printer, const void *bytes, DWORD length, DWORD *written);
// A new RAW job (document and page started) on the printer of the handle;
// null when the printer cannot be opened or a start fails (it is closed again).
HANDLE och_OpenRawPrinterJob(HANDLE printer, const WCHAR *outputName, const WCHAR *documentName, ULONGLONG value);

// ---- job copy ----

// Copy-file flags.
#define OCH_COPY_NEW 1       // always created anew
#define OCH_COPY_READONLY 2  // read access only

// Opens the copy file (no sharing) and moves to its end, giving that as the
// size; then mode 3.
INT och_OpenCopyFile(OutputChannel *channel, const WCHAR *path, ULONGLONG *size, DWORD flags);
// Flushes, gives the size, mode 1, closes the copy file; a job copy takes its
// own name when every write went through, else its file is deleted.
INT och_CloseCopyFile(OutputChannel *channel, ULONGLONG *size);
// What a job copy's name is followed by while it is being written.
#define OCH_COPY_TEMP_SUFFIX TEXT(".new")
// In mode 1 only: mode 4 with a new copy file under the path followed by
// OCH_COPY_TEMP_SUFFIX; the file takes the path, replacing what is there, only
// when the copy is closed after every write went through.
INT och_StartJobCopy(OutputChannel *channel, const WCHAR *path);
// Flushes, mode 1, closes the copy file (a job copy takes its name).
INT och_EndJobCopy(OutputChannel *channel);
// Flushes, mode 1, closes the copy file and deletes a job copy's file: the
// earlier copy of the name stays as it was.
INT och_AbandonJobCopy(OutputChannel *channel);
// The write-failure box of the job-copy file; the answer, or -1 when its text
// cannot be had.
int och_AskCopyRetry(const OutputChannel *channel);
// The job copy of the job-copy replay: the folder of the settings made, then
// och_JobCopyPath opened as the copy. 0, or -1 when the user cancels at a
// folder that cannot be made.
INT och_SaveJobCopy(Pdev *pdev);
// The job copy's file: "<short folder>\<name>.vfd" of the folder and name
// settings (at most 128 and 9 characters, the yen sign a separator; an empty
// folder is the drive's top). A copy without a name of its own is named by
// the document and the job id ("letter.emf-3.vfd", characters a file name
// cannot hold as '_'), so that no copy takes another's file. A new text that
// the caller frees with GlobalFree; null when memory is short.
WCHAR *och_JobCopyPath(const WCHAR *folderSetting, const WCHAR *nameSetting, const WCHAR *document, DWORD jobId);
// Makes every folder of the path ('\', '/' and U+00A5 separate; network
// server and share and a drive's top are not made). 0, -1 (go on without the
// copy) or -2 (cancel).
INT och_CreateFolderPath(HMODULE messageModule, const WCHAR *path);
// One folder maker of the walk: 0 made, else the answer to pass on.
typedef INT (*OchFolderMaker)(HMODULE messageModule, const WCHAR *folder);
// The walk of och_CreateFolderPath with another folder maker; the folders
// are handed over with backslashes.
INT och_WalkFolderPath(HMODULE messageModule, const WCHAR *path, OchFolderMaker make);
// Makes one folder; an existing one is fine. Else the warning box: OK -1,
// any other answer -2.
INT och_CreateFolder(HMODULE messageModule, const WCHAR *path);

// ---- page store ----

// Opens the store for pages from firstPage: page information records of
// infoSize bytes, both arrays growing by growth, a new work file.
INT och_OpenStore(OutputChannel *channel, WORD firstPage, WORD infoSize, WORD growth);
// Frees the arrays and deletes the work file; -1 when the delete failed.
INT och_CloseStore(OutputChannel *channel);
// 1 when the store's work file is open, else 0.
INT och_IsStoreOpen(const OutputChannel *channel);
// Begins storing page firstPage + pageCount (mode 2).
INT och_BeginStoredPage(OutputChannel *channel, WORD page);
// Ends the page being stored (mode 1).
INT och_EndStoredPage(OutputChannel *channel);
// Flushes, then appends a record to the page being stored.
INT och_AppendRecord(OutputChannel *channel, WORD tag, WORD length, const void *payload);
// Starts reading a stored page; the cursor must be idle.
INT och_SeekStoredPage(OutputChannel *channel, WORD page);
// Up to maximum display-list bytes before the next record or the page end:
// the count, 0 at a record or the end, -1 on error.
INT och_ReadStoreBytes(OutputChannel *channel, WORD maximum, void *buffer);
// Moves the read position back by count bytes that the last reads handed out
// and the caller did not use; -1 when the cursor is not reading or count
// passes the start of the current run of display-list bytes.
INT och_UnreadStoreBytes(OutputChannel *channel, DWORD count);
// The record header at the read position: 0, 3 at the page end (the cursor
// goes idle), -1 on error. Refused: an unknown tag, a length that is not the
// tag's payload size, a payload past the page end, a link shorter than the
// header and payload or leading past the page end.
INT och_NextRecord(OutputChannel *channel, StoreRecordHeader *header);
// length bytes of the current record's payload; -1 when they pass the next
// record or the page end.
INT och_ReadRecordPayload(OutputChannel *channel, WORD length, void *buffer);
// Copies the page information of a stored page in or out; size must be the
// record size and the page within firstPage .. firstPage + capacity - 1.
INT och_PutPageInfo(OutputChannel *channel, WORD page, WORD size, const void *record);
INT och_GetPageInfo(OutputChannel *channel, WORD page, WORD size, void *record);
