// The worker thread of a handle: carries out the commands the exports post.
#include "dev.h"

// A posted command and the step that carries it out.
struct CommandStep {
    DWORD command;
    DWORD (*step)(HostContext *context);
};
static const CommandStep kCommandSteps[] = {
    {HCMD_EEPROM_COMMAND, dev_EepromCommand},
    {HCMD_EEPROM_WRITE, dev_EepromWrite},
    {HCMD_EEPROM_READ, dev_EepromRead},
    {HCMD_STATUS, dev_StatusCommand},
};

// Status type of the command parameters as the device names it: 0 is the 'S' block.
DWORD dev_StatusCommand(HostContext *context)
{
    DWORD type = context->cmdValue;
    return dev_RequestStatus(context, type == 0 ? DEV_STATUS_S : type);
}

// Takes the posted command (marking it taken, so a poster that gives up can no
// longer withdraw it), runs its step and answers HCMD_DONE for a step result of
// 1, HCMD_FAILED otherwise or for an unknown command. TRUE when one was taken.
BOOL dev_TakeCommand(HostContext *context)
{
    DWORD posted = __atomic_load_n(&context->command, __ATOMIC_ACQUIRE);
    if (posted == HCMD_IDLE || posted >= HCMD_TAKEN)
        return FALSE;
    if (!__atomic_compare_exchange_n(&context->command, &posted, posted | HCMD_TAKEN, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
        return FALSE;  // withdrawn by its poster meanwhile
    DWORD answer = HCMD_FAILED;
    for (const CommandStep &row : kCommandSteps)
        if (row.command == posted)
            answer = row.step(context) == 1 ? HCMD_DONE : HCMD_FAILED;
    __atomic_store_n(&context->command, answer, __ATOMIC_RELEASE);
    SetEvent(context->answerEvent);
    return TRUE;
}

// Drives the printer row by row through the step table until the run flag is
// cleared; between steps it carries out a posted command (not while waiting
// for the device information, row 4). A session still open at the end is closed.
DWORD WINAPI dev_WorkerThread(LPVOID parameter)
{
    HostContext *context = (HostContext *)parameter;
    INT row = 0;
    while (__atomic_load_n(&context->run, __ATOMIC_ACQUIRE)) {
        if (row != 4 && dev_TakeCommand(context))
            continue;
        row = dev_RunRow(context, row);
    }
    if (__atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE)) {
        dev_CloseSession(context);
        dev_EndSession(context);
    }
    return 0;
}
