// The print-time credentials prompt.
#include "events/evt_credentials.h"

INT evt_RunCredentialsPrompt(HWND owner, CredentialsPrompt *prompt)
{
    (void)owner;
    return prompt ? 1 : -1;
}
