// Heap-block helper of the property sheets; the core's model reader has the
// same helper in its own copy, so the user interface only forwards to it.
#include "uut.h"

#include "ddd.h"

// Frees the block with GlobalFree; answers 1, or 0 for null.
DWORD uut_FreeBlock(void *block)
{
    return ddd_FreeBlock(block);
}
