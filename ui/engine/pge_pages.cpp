// The page table of the sheets, the rows every page falls back to, and the
// lookups from a window's sheet to its pages and from a page to its rows.
#include "engine/pge.h"

// Controls and actions of the built-in push buttons.
#define PGE_BUTTON_SUB_OK 1092
#define PGE_BUTTON_SUB_CANCEL 1091
#define PGE_BUTTON_DEFAULTS 1090
#define PGE_BUTTON_HELP 1341
#define PGE_ACTION_SUB_OK 1
#define PGE_ACTION_SUB_CANCEL 2
#define PGE_ACTION_DEFAULTS 3
#define PGE_ACTION_HELP 6

namespace {

const RowFlags kKeepOnReadOnly = PGE_ROW_KEEP_READONLY;

// Kind data of a built-in button: the action it runs.
const INT kActionSubOk = PGE_ACTION_SUB_OK;
const INT kActionSubCancel = PGE_ACTION_SUB_CANCEL;
const INT kActionDefaults = PGE_ACTION_DEFAULTS;
const INT kActionHelp = PGE_ACTION_HELP;

} // namespace

const ControlRow BuiltinButtonRows[PGE_BUILTIN_BUTTONS] = {
    {PGE_BUTTON_SUB_OK, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionSubOk, PGE_NONE, PGE_NONE, &kKeepOnReadOnly},
    {PGE_BUTTON_SUB_CANCEL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionSubCancel, PGE_NONE, PGE_NONE,
     &kKeepOnReadOnly},
    {IDCANCEL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionSubCancel, PGE_NONE, PGE_NONE, &kKeepOnReadOnly},
    {PGE_BUTTON_DEFAULTS, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionDefaults, PGE_NONE, PGE_NONE, nullptr},
    {PGE_BUTTON_HELP, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kActionHelp, PGE_NONE, PGE_NONE, &kKeepOnReadOnly},
};
