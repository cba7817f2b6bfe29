// The PJL command table and its handlers, and the job records of the job ring.
#include "dev.h"
#include "pjl.h"

#include <cstring>

// The longest copy count PJL may ask for.
#define PJL_COPIES_MAX 999u

struct PjlCommand {
    LPCSTR name;
    INT (*handler)(HostContext *context);
};
// Searched in this order, by token 1 without regard to case.
static const PjlCommand kPjlCommands[] = {
    {"COMMENT", pjl_CmdComment}, {"ENTER", pjl_CmdEnter},     {"JOB", pjl_CmdJob},
    {"EOJ", pjl_CmdEoj},         {"DEFAULT", pjl_CmdDefault}, {"SET", pjl_CmdSet},
    {"DINQUIRE", pjl_CmdDinquire}, {"INFO", pjl_CmdInfo},     {"USTATUS", pjl_CmdUstatus},
    {"USTATUSOFF", pjl_CmdUstatusOff},
};

// Runs the handler of token 1; 1 done, 0 refused or unknown.
INT pjl_RunCommand(HostContext *context)
{
    for (const PjlCommand &row : kPjlCommands)
        if (pjl_EqualNoCase(pjl_Token(context, 1), row.name))
            return row.handler(context);
    return 0;
}

// A new job record from the environment's COPIES, QTY and MEDIATYPE, with
// SLIPSHEET 0 and substitute tray 1.
HostJobRecord *pjl_TakeJobRecord(HostContext *context)
{
    HostJobRecord *record = (HostJobRecord *)hst_Alloc(sizeof(HostJobRecord));
    if (!record)
        return NULL;
    record->copies = (WORD)context->env.copies;
    record->qty = (WORD)context->env.qty;
    record->mediaType = (BYTE)context->env.mediaType;
    record->slipSheet = 0;
    record->substituteTray = 1;
    return record;
}

// Frees a job record.
void pjl_FreeJobRecord(HostJobRecord *record)
{
    hst_Free(record);
}

// The record at the parser job index while it is open. An ended record there
// is an older job the ring has wrapped round to (the ring is full): the parser
// must not give it a new job's settings, pages or EOJ.
HostJobRecord *pjl_CurrentJob(HostContext *context)
{
    HostJobRecord *record = __atomic_load_n(&context->jobs[context->parserJob], __ATOMIC_ACQUIRE);
    if (!record || __atomic_load_n(&record->ended, __ATOMIC_ACQUIRE))
        return NULL;
    return record;
}

// COMMENT: no effect.
INT pjl_CmdComment(HostContext *context)
{
    return 1;
}

// ENTER LANGUAGE = KRDL: the page language follows.
INT pjl_CmdEnter(HostContext *context)
{
    if (!pjl_IsAssignment(context, 2, "LANGUAGE") || !pjl_EqualNoCase(pjl_Token(context, 4), "KRDL"))
        return 0;
    context->streamMode = HST_MODE_BYTECODE;
    return 1;
}

// JOB [NAME = value] MODE = PRINTER: takes a job record at the parser job
// index, refused while that ring entry is still held.
INT pjl_CmdJob(HostContext *context)
{
    INT k = 2;
    LPCSTR name = "";
    if (pjl_EqualNoCase(pjl_Token(context, 2), "NAME")) {
        if (std::strcmp(pjl_Token(context, 3), "=") != 0 || !pjl_Token(context, 4)[0])
            return 0;
        name = pjl_Token(context, 4);
        k = 5;
    }
    // The value is compared as it stands: the mode is upper case.
    if (!pjl_IsAssignment(context, k, "MODE") || std::strcmp(pjl_Token(context, k + 2), "PRINTER") != 0)
        return 0;
    if (__atomic_load_n(&context->jobs[context->parserJob], __ATOMIC_ACQUIRE))
        return 0;
    HostJobRecord *record = pjl_TakeJobRecord(context);
    if (!record)
        return 0;
    // A longer name is cut to the 80 characters the record holds.
    size_t n = std::strlen(name);
    if (n > PJL_JOB_NAME_MAX)
        n = PJL_JOB_NAME_MAX;
    std::memcpy(record->name, name, n);
    record->name[n] = 0;
    // A new job clears a cancel left from before it, but not one meant for a
    // job the worker is still printing.
    const DWORD printing = __atomic_load_n(&context->workerJob, __ATOMIC_ACQUIRE) % HST_JOB_RING;
    if (!__atomic_load_n(&context->jobs[printing], __ATOMIC_ACQUIRE))
        __atomic_store_n(&context->cancel, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&context->jobs[context->parserJob], record, __ATOMIC_RELEASE);
    return 1;
}

// EOJ [NAME = "value"]: ends the open job and moves the parser to the next ring entry.
INT pjl_CmdEoj(HostContext *context)
{
    HostJobRecord *record = pjl_CurrentJob(context);
    if (!record)
        return 0;
    if (pjl_Token(context, 2)[0] && (!pjl_IsAssignment(context, 2, "NAME") || !pjl_IsQuoted(pjl_Token(context, 4))))
        return 0;
    __atomic_store_n(&record->ended, 1, __ATOMIC_RELEASE);
    context->parserJob = (context->parserJob + 1) % HST_JOB_RING;
    return 1;
}

// Skips the optional prefixes "LPARM : personality" and "IPARM : port";
// answers the index of the variable, or -1 for a malformed prefix.
static INT pjl_SkipPrefixes(HostContext *context)
{
    INT k = 2;
    static const LPCSTR kPrefixes[] = {"LPARM", "IPARM"};
    for (LPCSTR prefix : kPrefixes) {
        if (!pjl_EqualNoCase(pjl_Token(context, k), prefix))
            continue;
        if (std::strcmp(pjl_Token(context, k + 1), ":") != 0 || !pjl_Token(context, k + 2)[0])
            return -1;
        k += 3;
    }
    return k;
}

// Variables that DEFAULT and DINQUIRE accept (nothing is stored or answered).
static const LPCSTR kDefaultVariables[] = {"POWERSAVE", "POWERSAVETIME", "USBID"};

// DEFAULT [prefixes] variable = value.
INT pjl_CmdDefault(HostContext *context)
{
    INT k = pjl_SkipPrefixes(context);
    if (k < 0)
        return 0;
    for (LPCSTR name : kDefaultVariables)
        if (pjl_IsAssignment(context, k, name))
            return 1;
    return 0;
}

// DINQUIRE [prefixes] variable.
INT pjl_CmdDinquire(HostContext *context)
{
    INT k = pjl_SkipPrefixes(context);
    if (k < 0)
        return 0;
    for (LPCSTR name : kDefaultVariables)
        if (pjl_IsLastWord(context, k, name))
            return 1;
    return 0;
}

// A decimal count: optional sign and digits only; a larger number than 32 bits
// holds, or a negative one, reads as more than 999. Zero and text are refused,
// since no page can be printed zero times.
static BOOL pjl_ReadCount(LPCSTR text, DWORD *value)
{
    BOOL negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (!*text)
        return FALSE;
    ULONGLONG n = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return FALSE;
        if (n <= 0xFFFFFFFFull)
            n = n * 10 + (ULONGLONG)(*text - '0');
    }
    if (n == 0)
        return FALSE;
    *value = negative || n > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)n;
    return TRUE;
}

// Keeps COPIES and QTY within 999 and never both above 1 (the one just set
// wins), and gives both to the open job.
static void pjl_StoreCopies(HostContext *context, DWORD *set, DWORD *other, DWORD value)
{
    *set = value > PJL_COPIES_MAX ? PJL_COPIES_MAX : value;
    if (*set > 1 && *other > 1)
        *other = 1;
    if (HostJobRecord *job = pjl_CurrentJob(context)) {
        job->copies = (WORD)context->env.copies;
        job->qty = (WORD)context->env.qty;
    }
}

static void pjl_SetCopies(HostContext *context, DWORD value)
{
    pjl_StoreCopies(context, &context->env.copies, &context->env.qty, value);
}
static void pjl_SetQty(HostContext *context, DWORD value)
{
    pjl_StoreCopies(context, &context->env.qty, &context->env.copies, value);
}
static void pjl_SetDuplex(HostContext *context, DWORD value)
{
    context->env.duplex = value;
    if (HostJobRecord *job = pjl_CurrentJob(context))
        job->duplex = (INT)value;
}
static void pjl_SetMediaType(HostContext *context, DWORD value)
{
    context->env.mediaType = value;
    if (HostJobRecord *job = pjl_CurrentJob(context))
        job->mediaType = (BYTE)value;
}
static void pjl_SetSlipSheet(HostContext *context, DWORD value)
{
    context->env.slipSheet = value;
    if (HostJobRecord *job = pjl_CurrentJob(context))
        job->slipSheet = (BYTE)value;
}
// The environment counts the trays from 1, the job record from 0.
static void pjl_SetSubstituteTray(HostContext *context, DWORD value)
{
    context->env.substituteTray = value;
    if (HostJobRecord *job = pjl_CurrentJob(context))
        job->substituteTray = (BYTE)(value - 1);
}

struct PjlWord {
    LPCSTR word;
    DWORD value;
};
static const PjlWord kOnOff[] = {{"OFF", 0}, {"ON", 1}};
static const PjlWord kMediaTypes[] = {
    {"PAPER", 0}, {"THICK", 1}, {"TRANSPARENCY", 2}, {"ENVELOPE", 3}, {"LABEL", 4}};
static const PjlWord kSlipSheets[] = {{"OFF", 0}, {"BLANK", 1}, {"COPY", 2}};
static const PjlWord kTrays[] = {{"AUTO", 1}, {"OFF", 1}, {"BIG1", 2}, {"SMH", 3}};

// Value kinds of SET variables.
enum { PJL_VALUE_COUNT, PJL_VALUE_WORD, PJL_VALUE_ANY };

struct PjlSetVariable {
    LPCSTR name;
    INT kind;
    const PjlWord *words;
    DWORD wordCount;
    void (*store)(HostContext *context, DWORD value);
};
static const PjlSetVariable kSetVariables[] = {
    {"COPIES", PJL_VALUE_COUNT, NULL, 0, pjl_SetCopies},
    {"QTY", PJL_VALUE_COUNT, NULL, 0, pjl_SetQty},
    {"DUPLEX", PJL_VALUE_WORD, kOnOff, ARRAYSIZE(kOnOff), pjl_SetDuplex},
    {"MEDIATYPE", PJL_VALUE_WORD, kMediaTypes, ARRAYSIZE(kMediaTypes), pjl_SetMediaType},
    {"SLIPSHEET", PJL_VALUE_WORD, kSlipSheets, ARRAYSIZE(kSlipSheets), pjl_SetSlipSheet},
    {"SUBSTITUTETRAY", PJL_VALUE_WORD, kTrays, ARRAYSIZE(kTrays), pjl_SetSubstituteTray},
    {"JOBATTR", PJL_VALUE_ANY, NULL, 0, NULL},
    {"MEDIASOURCE", PJL_VALUE_ANY, NULL, 0, NULL},
    {"PAPERDIRECTION", PJL_VALUE_ANY, NULL, 0, NULL},
    {"RESOLUTION", PJL_VALUE_ANY, NULL, 0, NULL},
};

// SET [prefixes] variable = value.
INT pjl_CmdSet(HostContext *context)
{
    INT k = pjl_SkipPrefixes(context);
    if (k < 0)
        return 0;
    for (const PjlSetVariable &var : kSetVariables) {
        if (!pjl_IsAssignment(context, k, var.name))
            continue;
        LPCSTR text = pjl_Token(context, k + 2);
        DWORD value = 0;
        if (var.kind == PJL_VALUE_ANY)
            return 1;
        if (var.kind == PJL_VALUE_COUNT) {
            if (!pjl_ReadCount(text, &value))
                return 0;
            var.store(context, value);
            return 1;
        }
        for (DWORD i = 0; i < var.wordCount; ++i) {
            if (pjl_EqualNoCase(text, var.words[i].word)) {
                var.store(context, var.words[i].value);
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

struct PjlInfoCategory {
    LPCSTR name;
    DWORD requests[2];  // status types asked of the device first (HCMD_IDLE ends)
    INT requestCount;
    INT (*reply)(HostContext *context);
};
static const PjlInfoCategory kInfoCategories[] = {
    {"ID", {0, 0}, 0, pjl_ReplyInfoId},
    {"CONFIG", {0, 2}, 2, pjl_ReplyInfoConfig},
    {"MEMORY", {0, 2}, 2, pjl_ReplyInfoMemory},
    {"PAGECOUNT", {0, 0}, 1, pjl_ReplyInfoPagecount},
    {"STATUS", {0, 0}, 0, pjl_ReplyInfoStatus},
    {"VARIABLES", {0, 0}, 0, pjl_ReplyInfoVariables},
    {"USTATUS", {0, 0}, 0, pjl_ReplyInfoUstatus},
};

// INFO category: asks the device for what the reply needs, then queues the reply.
INT pjl_CmdInfo(HostContext *context)
{
    for (const PjlInfoCategory &cat : kInfoCategories) {
        if (!pjl_IsLastWord(context, 2, cat.name))
            continue;
        for (INT i = 0; i < cat.requestCount; ++i)
            if (hst_PostCommand(context, HCMD_STATUS, NULL, cat.requests[i], 0) != HCMD_DONE)
                return 0;
        return cat.reply(context);
    }
    return 0;
}

// USTATUS switch = value; TIMED takes any value and stays 0.
INT pjl_CmdUstatus(HostContext *context)
{
    static const PjlWord kDevice[] = {{"OFF", 0}, {"ON", 1}, {"VERBOSE", 2}};
    struct Switch {
        LPCSTR name;
        const PjlWord *words;
        DWORD wordCount;
        DWORD *target;
    };
    const Switch switches[] = {
        {"DEVICE", kDevice, ARRAYSIZE(kDevice), &context->ustatus.device},
        {"JOB", kOnOff, ARRAYSIZE(kOnOff), &context->ustatus.job},
        {"PAGE", kOnOff, ARRAYSIZE(kOnOff), &context->ustatus.page},
        {"TIMED", NULL, 0, NULL},
    };
    for (const Switch &sw : switches) {
        if (!pjl_IsAssignment(context, 2, sw.name))
            continue;
        if (!sw.target)
            return 1;
        for (DWORD i = 0; i < sw.wordCount; ++i) {
            if (pjl_EqualNoCase(pjl_Token(context, 4), sw.words[i].word)) {
                __atomic_store_n(sw.target, sw.words[i].value, __ATOMIC_RELAXED);
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

// USTATUSOFF alone: every unsolicited status off.
INT pjl_CmdUstatusOff(HostContext *context)
{
    if (pjl_Token(context, 2)[0])
        return 0;
    __atomic_store_n(&context->ustatus.device, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&context->ustatus.job, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&context->ustatus.page, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&context->ustatus.timed, 0u, __ATOMIC_RELAXED);
    return 1;
}
