// Status mapping: device states and conditions turned into PJL USTATUS DEVICE
// codes, and which states stop a job.
#include "dev.h"
#include "pjl.h"

#include <cstring>

// USTATUS DEVICE code of a state; kind says how the code is made.
enum CodeKind { CODE_FIXED, CODE_PAPER, CODE_JAM, CODE_CANCEL };
struct StateCode {
    BYTE state;
    INT code;
    INT kind;
};
static const StateCode kStateCodes[] = {
    {1, 10003, CODE_FIXED},   {2, 10001, CODE_FIXED},   {3, 40000, CODE_FIXED},   {101, 0, CODE_PAPER},
    {105, 0, CODE_PAPER},     {103, 30034, CODE_FIXED}, {104, 40021, CODE_FIXED}, {106, 42000, CODE_JAM},
    {121, 42000, CODE_JAM},   {107, 30017, CODE_CANCEL}, {108, 30027, CODE_FIXED}, {109, 40010, CODE_FIXED},
    {222, 30035, CODE_FIXED},
};

// Offset of the paper code in the paper-out codes.
struct PaperOffset {
    BYTE paper;
    BYTE offset;
};
static const PaperOffset kPaperOffsets[] = {
    {2, 7},   {3, 12},  {4, 4},   {5, 20},  {7, 22},  {9, 21},  {12, 16}, {14, 17}, {24, 6},  {25, 3},
    {26, 3},  {27, 2},  {28, 19}, {32, 23}, {36, 9},  {37, 8},  {38, 11}, {39, 10}, {49, 15},
};

// The states that stop a job whatever its attributes, and those that stop a strict job.
static const BYTE kStopStates[] = {106, 108, 114, 121, 122, 200, 219, 220, 221, 222, 223, 224, 248, 249, 250};
static const BYTE kStrictStopStates[] = {101, 103};

// The row of a state, or NULL.
static const StateCode *dev_FindStateCode(BYTE state)
{
    for (const StateCode &row : kStateCodes)
        if (row.state == state)
            return &row;
    return NULL;
}

// Code of a state with the jam location, tray kind and paper code; 0 for none.
INT dev_StateCode(BYTE state, BYTE jam, BYTE trayKind, BYTE paperCode)
{
    const StateCode *row = dev_FindStateCode(state);
    if (!row)
        return 0;
    switch (row->kind) {
    case CODE_PAPER: {
        INT code = trayKind == 1 ? 41200 : trayKind == 2 ? 41300 : 41000;
        for (const PaperOffset &p : kPaperOffsets)
            if (p.paper == paperCode)
                code += p.offset;
        return code;
    }
    case CODE_JAM:
        return row->code + jam;
    default:
        return row->code;
    }
}

// TRUE when the state stops the job.
BOOL dev_StateStops(BYTE state, BOOL strict)
{
    for (BYTE s : kStopStates)
        if (s == state)
            return TRUE;
    if (strict)
        for (BYTE s : kStrictStopStates)
            if (s == state)
                return TRUE;
    return FALSE;
}

// TRUE when USTATUS DEVICE is ON or VERBOSE.
static BOOL dev_DeviceOn(HostContext *context)
{
    return context->ustatus.device == 1 || context->ustatus.device == 2;
}

// Compares the current 'S' block with the previous one and queues the
// messages of what changed.
DWORD dev_ReportDeviceStatus(HostContext *context)
{
    BYTE s[HST_SBLOCK_SIZE], prev[HST_SBLOCK_SIZE], x81[HST_X81_SIZE];
    EnterCriticalSection(&context->statusLock);
    std::memcpy(s, context->sBlock, sizeof(s));
    std::memcpy(prev, context->sBlockPrev, sizeof(prev));
    std::memcpy(x81, context->x81Block, sizeof(x81));
    LeaveCriticalSection(&context->statusLock);
    const BYTE condition = s[DEV_S_CONDITION_B], before = prev[DEV_S_CONDITION_B];
    if (condition != before && (condition & 0x80) && !(before & 0x80) &&
        !pjl_SendDeviceStatus(context, 10006, NULL, TRUE))
        return HSTEP_REPLY_FAILED;
    const BYTE state = s[DEV_S_STATE];
    if (state == prev[DEV_S_STATE])
        return 1;
    if (dev_DeviceOn(context)) {
        const StateCode *row = dev_FindStateCode(state);
        if (row) {
            if (row->kind == CODE_CANCEL)
                __atomic_store_n(&context->cancel, 1, __ATOMIC_RELEASE);
            INT code = dev_StateCode(state, x81[DEV_X81_JAM], x81[DEV_X81_TRAY_KIND], x81[DEV_X81_PAPER]);
            if (!pjl_SendDeviceStatus(context, code, NULL, TRUE))
                return HSTEP_REPLY_FAILED;
        }
    }
    HostJobRecord *job = dev_WorkerJob(context);
    return dev_StateStops(state, job && job->strict) ? 0 : 1;
}

// USTATUS DEVICE of a jam found at the job's start.
DWORD dev_ReportJam(HostContext *context)
{
    if (!dev_DeviceOn(context))
        return 1;
    EnterCriticalSection(&context->statusLock);
    const BYTE jam = context->x81Block[DEV_X81_JAM];
    LeaveCriticalSection(&context->statusLock);
    return pjl_SendDeviceStatus(context, 42000 + jam, NULL, TRUE) ? 1 : HSTEP_REPLY_FAILED;
}
