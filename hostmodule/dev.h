// The device side of the host module: the callbacks with their retry rules,
// device packets, the status exchange and the worker thread.
#pragma once

#include "hst.h"

#include <cstddef>

// Chunk sizes of one write callback call.
#define DEV_CHUNK_WIN9X 4096u
#define DEV_CHUNK 4194304u
// A write call that takes nothing is a stall: 50 ms pause, at most 20 in a row.
#define DEV_STALL_MS 50u
#define DEV_STALL_LIMIT 20u
// Empty reads: 100 ms pause, at most 20 tries.
#define DEV_READ_MS 100u
#define DEV_READ_TRIES 20u

// Longest reply block the device sends.
#define DEV_REPLY_MAX 258u

// Writes length bytes through the write callback in chunks; answers 1 when all
// were written, 0 when the callback failed or stalled 20 times in a row before
// the end (written then holds the bytes that did go out).
DWORD dev_WriteDevice(HostContext *context, const BYTE *data, DWORD length, DWORD *written);
// Reads through the read callback, trying up to 20 times 100 ms apart while it
// delivers nothing; answers the callback's last result (got 0 after 20 empty tries).
BOOL dev_ReadDevice(HostContext *context, BYTE *buffer, DWORD length, DWORD *got);

// Device packet framing: ESC, letter, sequence, payload length (uint16 LE),
// 0xFF minus the letter, the payload, then the checksum of all bytes before it.
#define DEV_PACKET_ESC 0x1B
#define DEV_PACKET_HEADER 6u
// Largest packet the module builds: the page-setup packet 'Q' (24 payload bytes).
#define DEV_PACKET_MAX 31u
// One packet as it goes to the printer: the head, then the payload and its checksum.
typedef struct DevicePacket {
    BYTE escape;                                       // DEV_PACKET_ESC
    BYTE letter;                                       // the command letter
    BYTE sequence;                                     // the packet's sequence number
    BYTE length[2];                                    // payload length n, little-endian
    BYTE complement;                                   // 0xFF minus the letter
    BYTE payload[DEV_PACKET_MAX - DEV_PACKET_HEADER];  // n payload bytes, then the checksum
} DevicePacket;
static_assert(sizeof(DevicePacket) == DEV_PACKET_MAX);
static_assert(offsetof(DevicePacket, payload) == DEV_PACKET_HEADER);
// Most bytes one EEPROM read packet 'j' asks for.
#define DEV_EEPROM_CHUNK 32u
// Bytes ahead of the data in an 'E' reply.
#define DEV_EEPROM_REPLY_HEAD 6u
// Page-setup payload size and the fields of a page slot it copies (byte offsets
// of the slot's fixed layout).
#define DEV_SETUP_PAYLOAD 24u
#define DEV_SLOT_SETUP_FIRST 14u
#define DEV_SLOT_SETUP_COUNT 18u
#define DEV_SLOT_DUPLEX_FIRST 32u
#define DEV_SLOT_MEDIA 33u
#define DEV_SLOT_COPIES 34u

// Low 8 bits of the sum of the bytes.
BYTE dev_PacketChecksum(const BYTE *bytes, DWORD length);
// Packet builders: write the packet into out (room for DEV_PACKET_MAX bytes),
// advance the packet sequence ('@' restarts it at 0) and answer the total length.
DWORD dev_BuildOpen(HostContext *context, BYTE *out);
DWORD dev_BuildClose(HostContext *context, BYTE *out);
DWORD dev_BuildB(HostContext *context, BYTE *out);
DWORD dev_BuildJob(HostContext *context, BYTE *out);
// Page setup 'Q' for a page slot (its fixed-layout bytes) and the job's substitute tray.
DWORD dev_BuildPageSetup(HostContext *context, BYTE *out, const BYTE *slot, BYTE substituteTray);
// Data packet 'R' announcing byteCount raster bytes, which follow it plain.
DWORD dev_BuildData(HostContext *context, BYTE *out, DWORD byteCount);
DWORD dev_BuildS(HostContext *context, BYTE *out);
DWORD dev_BuildT(HostContext *context, BYTE *out);
DWORD dev_BuildU(HostContext *context, BYTE *out);
DWORD dev_BuildStatusRequest(HostContext *context, BYTE *out, BYTE type);
DWORD dev_BuildEepromCommand(HostContext *context, BYTE *out);
DWORD dev_BuildEepromWrite(HostContext *context, BYTE *out, WORD address, BYTE value);
// EEPROM read 'j' of count bytes (more than 32 are sent as 32).
DWORD dev_BuildEepromRead(HostContext *context, BYTE *out, WORD address, BYTE count);
DWORD dev_BuildDownloadHeader(HostContext *context, BYTE *out, DWORD valueA, DWORD valueB);
DWORD dev_BuildDownloadCommit(HostContext *context, BYTE *out, DWORD valueA, DWORD valueB);

// Writes a whole packet (or other bytes) to the device; 1 or HCMD_FAILED.
DWORD dev_SendPacket(HostContext *context, const BYTE *packet, DWORD length);

// Status types of dev_RequestStatus.
#define DEV_STATUS_S 'S'
#define DEV_STATUS_J 74
#define DEV_STATUS_X81 0x81
// Fields of the kept reply blocks (offsets from the reply's first byte).
#define DEV_J_IN_USE 2
#define DEV_S_CONDITION_A 5
#define DEV_S_FLAGS 7
#define DEV_S_FLAG_NO_ROOM 0x10
#define DEV_S_STATE 12
#define DEV_S_CONDITION_B 13
#define DEV_S_SUBSTATE 22
#define DEV_S_SUBSTATE_CANCEL 33
#define DEV_S_FLASH_RESULT 23
#define DEV_S_PRINTED 24
#define DEV_S_PAGE_COUNT 32
#define DEV_S_FREE_MEMORY 36
#define DEV_T2_LARGEST_FREE 12
#define DEV_X81_JAM 6
#define DEV_X81_TRAY_KIND 7
#define DEV_X81_PAPER 8

// Least length of a reply of this type: one byte past the last field the
// module reads from it (a shorter reply of the type is not taken); 0 for an
// unknown type.
DWORD dev_ReplyLeastLength(DWORD type);
// Asks the device for the status block of type ('S', 'J', 2, 3, 4, 5, 0x81)
// and keeps it; answers 1, HCMD_FAILED, or HSTEP_REPLY_FAILED from the
// printed-page processing of an 'S' block.
DWORD dev_RequestStatus(HostContext *context, DWORD type);
// Runs after every 'S' block is kept (outside the status lock): the device's
// cancel sub-state sets the cancel flag; the worker's page release joins here.
// Answers 1, or HSTEP_REPLY_FAILED when a USTATUS message could not be queued.
DWORD dev_PrintedPages(HostContext *context);

// Sends '@', waits waitMs, reads up to readLength bytes and keeps the reply as
// the 'J' block; 1 when it is one (its letter and least length), else
// HCMD_FAILED. sent tells whether the open packet went out whole (the caller
// closes the session then, whatever the reply); inUse (may be NULL) gets the
// reply's in-use byte.
DWORD dev_OpenSession(HostContext *context, DWORD waitMs, DWORD readLength, BOOL *sent, BYTE *inUse);
// Sends the close packet 'A'; 1 or HCMD_FAILED.
DWORD dev_CloseSession(HostContext *context);

// Device ownership between the worker and a firmware download. The worker
// claims the device before any packet it sends outside a session, and for a
// whole job session from its open packet to its close packet (the claim then
// lasts until the session flag is cleared, also by error recovery); a claim is
// refused while flash mode is on, so nothing is sent while a download runs.
// PYX_StartFlash is refused while any claim is held or a job is under way.
BOOL dev_ClaimDevice(HostContext *context);
void dev_ReleaseDevice(HostContext *context);
// TRUE while a job is under way: a session open, a device claim held, a job
// record waiting at the worker job index or the parser inside a job.
BOOL dev_JobUnderWay(HostContext *context);
// Enters flash mode 1 or 2 unless a job is under way; FALSE then (flash mode
// as it was before).
BOOL dev_EnterFlashMode(HostContext *context, LONG mode);

// Worker steps for the posted commands; 1 on success.
DWORD dev_EepromCommand(HostContext *context);
DWORD dev_EepromWrite(HostContext *context);
DWORD dev_EepromRead(HostContext *context);
DWORD dev_StatusCommand(HostContext *context);

// The worker's step table: rows 0 to 71 drive a job, 72 to 75 carry out
// posted commands.
#define DEV_ROW_COUNT 76
#define DEV_ROW_JOB_END 72
// The worker's bounded waits and their limits in polls: a device in use at
// the open packet (200 ms apart), warming up (500 ms), without room for a page
// while nothing of the job waits in it (500 ms), and not ending the job (500 ms).
#define DEV_WAIT_BUSY 0
#define DEV_WAIT_WARMUP 1
#define DEV_WAIT_ROOM 2
#define DEV_WAIT_END 3
#define DEV_BUSY_LIMIT 300u
#define DEV_WARMUP_LIMIT 600u
#define DEV_ROOM_LIMIT 20u
#define DEV_END_LIMIT 240u

// The job record at the worker job index, or NULL.
HostJobRecord *dev_WorkerJob(HostContext *context);
// The device's 16-bit printed-page counter widened beside the job's device
// pages sent (it keeps counting across each wrap).
DWORD dev_PrintedCounter(DWORD low16, DWORD devicePagesSent);
// Runs one row of the step table; answers the row to go on with.
INT dev_RunRow(HostContext *context, INT row);
// Row 47: the row a device stop goes on with (48, 50, 61 or 1).
INT dev_NextStateByStatus(HostContext *context);
// Error recovery after a step result other than 0 and 1; answers row 0.
INT dev_RecoverFromError(HostContext *context, DWORD result);
// Frees all pages and job records; job indexes 0; session flag 0 (and its device claim given back).
void dev_FreeAllJobs(HostContext *context);
// Session flag 0 and the session's device claim given back.
void dev_EndSession(HostContext *context);
// The printed-page processing of an 'S' block: acknowledgements up to the
// device's counter, USTATUS PAGE, slots released; 1 or HSTEP_REPLY_FAILED.
DWORD dev_ReleasePrinted(HostContext *context);

// USTATUS DEVICE code of a device state with the 0x81 block's jam location,
// tray kind and paper code; 0 when the state has no message.
INT dev_StateCode(BYTE state, BYTE jam, BYTE trayKind, BYTE paperCode);
// TRUE when the state stops the job (101 and 103 only for a strict job).
BOOL dev_StateStops(BYTE state, BOOL strict);
// Status mapping of the current and previous 'S' blocks: USTATUS DEVICE
// messages; 0 when the device stopped, 1 otherwise, HSTEP_REPLY_FAILED when a
// message could not be queued.
DWORD dev_ReportDeviceStatus(HostContext *context);
// USTATUS DEVICE 42000 + the jam location when DEVICE is on; 1 or HSTEP_REPLY_FAILED.
DWORD dev_ReportJam(HostContext *context);

// The worker thread of a handle (argument: the context).
DWORD WINAPI dev_WorkerThread(LPVOID parameter);

// Runs the command posted for the worker, if any, and answers it; TRUE when
// a command was taken.
BOOL dev_TakeCommand(HostContext *context);

// Firmware image: "KHD1", two bytes not examined, the image's total length
// (uint32 LE), the value handed to the device in the download header (uint32
// LE), then the rest.
#define DEV_FLASH_MAGIC "KHD1"
#define DEV_FLASH_LENGTH_AT 6u
#define DEV_FLASH_VALUE_AT 10u
#define DEV_FLASH_HEAD 14u
// Value A of the download commit packet 's'.
#define DEV_FLASH_COMMIT_A 0x20400u
// Waits for the device's answer after the commit, by flash mode.
#define DEV_FLASH_WAIT_MODE1 15000u
#define DEV_FLASH_WAIT_MODE2 25000u
// Waits between a request and its reply in the download and the EEPROM exchange.
#define DEV_FLASH_REPLY_MS 100u
#define DEV_FLASH_READ 256u
#define DEV_EEPROM_REPLY_MS 100u
#define DEV_OPEN_REPLY_MS 30u

// Firmware download on the caller's thread; 1 on success, 0 when the image is
// refused (bad magic, length field unlike length, length too short or one that
// would wrap the download header's count), a job is under way, or the device
// exchange failed. After the open packet has gone out the session is closed.
DWORD dev_DownloadFlash(HostContext *context, const BYTE *image, DWORD length);
