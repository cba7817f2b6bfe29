// Default handlers of the kinds whose own code is not here yet: each answers
// as a handler does for a message it does not serve.
#include "controls/ctl.h"

INT_PTR ctl_RunButtonAction(MessageContext *, UINT, WPARAM, LPARAM, const ControlRow *row, const ButtonAction *)
{
    return row ? 0 : 1;
}
