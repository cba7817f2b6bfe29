// Fuzz target: the PJL line reader, the prefix match, the tokenizer, the token
// tests and the commands that need no device, over arbitrary bytes.
#include "hst.h"
#include "pjl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Puts the context back as a new handle has it, between inputs.
static void ResetContext(HostContext *context)
{
    for (HostJobRecord *&job : context->jobs) {
        pjl_FreeJobRecord(job);
        job = NULL;
    }
    pjl_FreeReplies(context);
    context->parserJob = 0;
    context->streamMode = HST_MODE_PJL;
    context->env = {1, 0, 0, 1, 600, 0, 0};
    context->ustatus = {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HostContext *context = hst_NewContext(NULL, NULL, NULL);
    if (!context)
        std::abort();
    const BYTE *p = data;
    const BYTE *end = data + size;
    while (p < end) {
        DWORD n = pjl_ReadLine(p, context->line, end);
        if (n == 0)
            break;
        if (n > (DWORD)(end - p) || std::strlen(context->line) >= PJL_LINE_SIZE)
            std::abort();
        p += n;
        const CHAR *cursor = context->line;
        BOOL isPjl = pjl_MatchPrefix(&cursor);
        INT count = pjl_Tokenize(context, cursor);
        if (count > PJL_TOKEN_COUNT)
            std::abort();
        for (INT i = 0; i <= PJL_TOKEN_COUNT; ++i) {
            if (std::strlen(pjl_Token(context, i)) >= PJL_TOKEN_SIZE)
                std::abort();
            pjl_IsAssignment(context, i, pjl_Token(context, i));
            pjl_IsLastWord(context, i, "ID");
            pjl_IsQuoted(pjl_Token(context, i));
        }
        // INFO would wait for a worker this target does not run.
        if (isPjl && count >= 2 && !pjl_EqualNoCase(pjl_Token(context, 1), "INFO"))
            pjl_RunCommand(context);
        if (context->env.copies > 999 || context->env.qty > 999 || (context->env.copies > 1 && context->env.qty > 1))
            std::abort();
    }
    BYTE sink[64];
    while (pjl_TakeReply(context, sink, sizeof(sink)))
        ;
    ResetContext(context);
    return 0;
}
