// Credential texts in their stored form: the driver's byte scrambler followed
// by Base64, the sizing rules of both, and the text conversion the rest of the
// system calls. Byte operations answer 0 or a negative SCR_ code.
#pragma once

#include <windows.h>

#define SCR_OK 0
#define SCR_NULL_ARGUMENT (-1)
#define SCR_BAD_LENGTH (-2)
#define SCR_TOO_SMALL (-3)
#define SCR_NO_MEMORY (-10)

// Mode of scr_ConvertSecretText that encodes; every other mode decodes.
#define SCR_MODE_ENCODE 1

// The scrambler key: section "DEFAULT", key "ScrambleKey" of brenna.cfg in the
// driver directory, eight hexadecimal digits (byte 0 first). Stored secrets
// were made with the built-in key, which is also the default.
#define SCR_KEY_SECTION TEXT("DEFAULT")
#define SCR_KEY_NAME TEXT("ScrambleKey")
extern const BYTE SCR_BUILTIN_KEY[4];

// Fills key with the configured scrambler key (the built-in key when brenna.cfg
// has none or its value is not eight hexadecimal digits); always 1.
INT scr_GetScrambleKey(BYTE key[4]);
// XORs length bytes with the key into out (its own inverse); the output length
// counts what was written.
INT scr_XorScramble(const BYTE *in, INT length, BYTE *out, INT *outLength, INT capacity);
// Writes the Base64 text of length bytes (no terminator); capacity must be at
// least scr_EncodedSize(length).
INT scr_Base64Encode(const BYTE *in, INT length, char *out, INT *outLength, INT capacity);
// Decodes Base64 text, skipping blanks; capacity must be at least 3 x ceil(length / 4).
INT scr_Base64Decode(const char *text, INT length, BYTE *out, INT *outLength, INT capacity);
// Base64 length of length bytes plus a terminator, or SCR_NO_MEMORY for a negative length.
INT scr_EncodedSize(INT length);
// Scrambles, then encodes into the caller's buffer.
INT scr_ScrambleToBase64(const BYTE *in, INT length, char *text, INT *outLength, INT capacity);
// Decodes, then unscrambles into the caller's buffer.
INT scr_UnscrambleFromBase64(const char *text, INT length, BYTE *out, INT *outLength, INT capacity);
// Encodes (mode 1) or decodes a credential text into a new UTF-16 string that
// the caller frees with GlobalFree; 1, or 0 with nothing handed out.
INT scr_ConvertSecretText(SHORT mode, LPCWSTR text, LPWSTR *out);
