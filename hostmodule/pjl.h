// The PJL interpreter: line cutting, tokens, the command table, job records,
// and the replies with their queue.
#pragma once

#include "hst.h"

// Bytes the reply queue holds at most; a message that does not fit is dropped whole.
#define PJL_REPLY_QUEUE_MAX 65536u
// Each piece of a reply is formatted into a buffer of this size.
#define PJL_PIECE_SIZE 256
// A whole message is built in a buffer of this size before it is queued.
#define PJL_MESSAGE_SIZE 2048

// Length of the next line at bytes (up to end) with its line end, copied
// without the line end into line (NUL-terminated); 0 when not complete yet.
DWORD pjl_ReadLine(const BYTE *bytes, CHAR *line, const BYTE *end);
// TRUE when the line is a PJL command; *cursor then points at "@PJL".
BOOL pjl_MatchPrefix(const CHAR **cursor);
// Splits the line at cursor into the context's tokens; their number, or -1
// when the line ends inside a quoted part.
INT pjl_Tokenize(HostContext *context, const CHAR *cursor);

// Token tests (index past the last token reads as empty).
LPCSTR pjl_Token(HostContext *context, INT index);
BOOL pjl_IsAssignment(HostContext *context, INT index, LPCSTR name);
BOOL pjl_IsLastWord(HostContext *context, INT index, LPCSTR name);
BOOL pjl_IsQuoted(LPCSTR text);
// ASCII comparison without case.
BOOL pjl_EqualNoCase(LPCSTR a, LPCSTR b);

// Runs the command of the tokenized line (at least two tokens); 1 done, 0 refused.
INT pjl_RunCommand(HostContext *context);
// Handlers of the command table.
INT pjl_CmdComment(HostContext *context);
INT pjl_CmdEnter(HostContext *context);
INT pjl_CmdJob(HostContext *context);
INT pjl_CmdEoj(HostContext *context);
INT pjl_CmdDefault(HostContext *context);
INT pjl_CmdSet(HostContext *context);
INT pjl_CmdDinquire(HostContext *context);
INT pjl_CmdInfo(HostContext *context);
INT pjl_CmdUstatus(HostContext *context);
INT pjl_CmdUstatusOff(HostContext *context);

// A new job record from the PJL environment, owned by the job ring (freed
// with pjl_FreeJobRecord); NULL without memory.
HostJobRecord *pjl_TakeJobRecord(HostContext *context);
void pjl_FreeJobRecord(HostJobRecord *record);
// The job the parser is filling: the record at the parser job index while it
// has not seen EOJ, else NULL.
HostJobRecord *pjl_CurrentJob(HostContext *context);

// Queues one whole message; 1, or 0 when memory is short or the queue is full
// (the queue then stays as it was).
INT pjl_QueueReply(HostContext *context, LPCSTR text, DWORD length);
// Moves up to length bytes of queued replies into buffer; answers the count.
DWORD pjl_TakeReply(HostContext *context, BYTE *buffer, DWORD length);
// Frees every queued reply.
void pjl_FreeReplies(HostContext *context);

// Message builders: 1, or 0 when the message could not be queued (nothing of it is).
INT pjl_SendDeviceStatus(HostContext *context, INT code, LPCSTR display, BOOL online);
INT pjl_SendJobStart(HostContext *context, LPCSTR name);
INT pjl_SendJobEnd(HostContext *context, LPCSTR name, INT pages);
INT pjl_SendJobCanceled(HostContext *context);
INT pjl_SendPageStatus(HostContext *context, INT page);
INT pjl_ReplyInfoId(HostContext *context);
INT pjl_ReplyInfoConfig(HostContext *context);
INT pjl_ReplyInfoMemory(HostContext *context);
INT pjl_ReplyInfoPagecount(HostContext *context);
INT pjl_ReplyInfoStatus(HostContext *context);
INT pjl_ReplyInfoVariables(HostContext *context);
INT pjl_ReplyInfoUstatus(HostContext *context);
