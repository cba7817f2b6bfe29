// Directory macros in the paths that file dialogs start from: %SYSTEM%, %ICM%
// and %DRIVER% stand for the system folder, its colour folder and its driver
// folder.
#pragma once

#include <windows.h>

// A new copy of the path (freed with uut_FreeBlock) with its first macro
// expanded; the expansion ends the text, so whatever follows the macro's
// closing "%" is dropped. A path without "%" is copied as it is. 1 done; 0 for
// an unknown or empty macro name, a "%" without its closing "%", a null
// argument or no memory (nothing handed out).
DWORD uut_ExpandPathMacros(LPCWSTR path, LPWSTR *expanded);
