// Helpers the library session's sources share.
#pragma once

#include "pdl.h"

// The field size of the blocks' texts: at most 259 bytes and the terminator.
#define PDL_TEXT_FIELD 260

// Converts UTF-16 text into the ANSI code page (the one the library opens
// files with) in a text field of the blocks; false when it does not convert
// or needs more than 259 bytes (the field is then left empty).
bool pdl_ToAnsi(const WCHAR *text, CHAR field[PDL_TEXT_FIELD]);
// Removes the session's own temporary folder with the name handed to the
// library in it; nothing when there is none.
void pdl_RemoveTempFolder(PdlSession *session);
// Frees the pending image's buffers and record; kind and lengths 0.
void pdl_DropPendingImage(OutputChannel *channel);
