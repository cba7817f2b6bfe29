// Labels of fields with an access key: the label text (a resource string or
// the model's display name of a setting) gets an "&" before the first letter
// that equals the mnemonic letter; a label without that letter gets the
// mnemonic string appended instead.
#pragma once

#include "uut.h"

// Capacity of a label buffer in UTF-16 units, terminator included; a longer
// label is cut to fit.
#define UUT_LABEL_CHARS 257
// Resource string: the marker that precedes the mnemonic letter in a mnemonic string.
#define UUT_IDS_MNEMONIC_MARKER 5188

// Builds into label (UUT_LABEL_CHARS units) the resource string stringId
// (at most 128 characters) with its mnemonic from the string mnemonicId, then
// extra (or nothing), then the mnemonic string when no "&" was placed, then
// the string suffixId; mnemonicId and suffixId may be UUT_NO_STRING. 1 done;
// 0 for UUT_NO_STRING, a string that cannot be loaded or a null buffer.
DWORD uut_LoadSubstitutedString(HMODULE resources, LPWSTR label, INT stringId, INT mnemonicId, INT suffixId,
                                LPCWSTR extra);
// As uut_LoadSubstitutedString with the model's display name of the setting as
// the label text (the page window's model); 0 when the model names no such
// setting.
DWORD uut_BuildItemLabel(HWND page, LPWSTR label, WORD item, INT mnemonicId, INT suffixId, LPCWSTR extra);
// Composes a label from its parts into label (UUT_LABEL_CHARS units): the text
// (at most 128 characters) with an "&" before its first letter that equals the
// letter after the marker in the mnemonic string (either case), the extra text,
// the mnemonic string when no "&" was placed, the suffix; each part but the
// text may be null. 1, or 0 for a null buffer or text.
DWORD uut_ComposeLabel(LPWSTR label, LPCWSTR text, LPCWSTR mnemonic, LPCWSTR marker, LPCWSTR suffix, LPCWSTR extra);
// As uut_LoadSubstitutedString with the given text as the label text (at most
// 128 characters used).
DWORD uut_BuildLabelFromText(HMODULE resources, LPWSTR label, LPCWSTR text, INT mnemonicId, INT suffixId,
                             LPCWSTR extra);
