// The device side of the host module: the callbacks with their retry rules,
// device packets, the status exchange and the worker thread.
#pragma once

#include "hst.h"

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

// Low 8 bits of the sum of the bytes.
BYTE dev_PacketChecksum(const BYTE *bytes, DWORD length);
// Packet builders: write the packet into out and answer its total length.
DWORD dev_BuildOpen(HostContext *context, BYTE *out);
DWORD dev_BuildClose(HostContext *context, BYTE *out);
DWORD dev_BuildStatusRequest(HostContext *context, BYTE *out, BYTE type);

// Status types of dev_RequestStatus.
#define DEV_STATUS_S 'S'
#define DEV_STATUS_J 74
// Asks the device for the status block of type ('S', 'J', 2, 3, 4, 5, 0x81)
// and keeps it; answers 1 or HCMD_FAILED.
DWORD dev_RequestStatus(HostContext *context, DWORD type);

// Worker steps for the posted commands; 1 on success.
DWORD dev_EepromCommand(HostContext *context);
DWORD dev_EepromWrite(HostContext *context);
DWORD dev_EepromRead(HostContext *context);
DWORD dev_StatusCommand(HostContext *context);

// The worker thread of a handle (argument: the context).
DWORD WINAPI dev_WorkerThread(LPVOID parameter);

// Runs the command posted for the worker, if any, and answers it; TRUE when
// a command was taken.
BOOL dev_TakeCommand(HostContext *context);

// Firmware download on the caller's thread; 1 on success.
DWORD dev_DownloadFlash(HostContext *context, const BYTE *image, DWORD length);
