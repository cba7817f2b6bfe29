// The "dialog" statement of brennarc. Its block, up to a line "end":
//   caption "TEXT"
//   font POINTS "FACE"                  (adds DS_SETFONT)
//   style STYLES, exstyle STYLES        names joined by '|' (WS_, DS_, BS_,
//                                       ES_, SS_, LBS_, CBS_, SBS_, TBS_, UDS_)
//                                       or numbers; "~NAME" takes one out
//   size X Y CX CY                      in dialog units
//   control CLASS ID "TEXT"|#ICON X Y CX CY [STYLES [EXSTYLES]]
//                                       WS_CHILD and WS_VISIBLE unless taken out
#pragma once

#include "plt/desktop.h"
#include "windows.h"

#include <string>

struct BrcDialog {
    WORD id = 0;
    PltDialogLayout layout;
};

// Takes one line of a dialog's block; "" when good, else the reason. quote
// reads a "..." text with its escapes.
std::string brc_DialogLine(BrcDialog &d, const std::string &line,
                           bool (*quote)(const std::string &, std::u16string *, std::string *));
