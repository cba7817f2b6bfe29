// The host module's own line encoder, for tools that write encoded lines.
#include "rst.h"

#include "pls_compress.h"

// Encodes one line through the module's encoder; answers the bytes written.
DWORD rst_EncodeLine(const BYTE *line, BYTE *output, DWORD length)
{
    return pls_CompressLine(line, output, length);
}
