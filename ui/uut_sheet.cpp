// Tests of the sheet's model and settings: colour kinds of the device and the
// job, and the four-edge records of margins.
#include "uut.h"

#include "ddd_session.h"

// The core's colour-device kind 1 is a monochrome device.
INT uut_GetDeviceColourKind(ModelSession *session)
{
    if (!session)
        return -1;
    WORD kind = itm_GetColorDeviceKind(session);
    if (kind == 0xFFFF)
        return -1;
    return kind == 1 ? 2 : 1;
}

// Monochrome on a monochrome device or with the colour mode at 1, else colour.
INT uut_GetOutputColourKind(DocumentSettings *document, ModelSession *session)
{
    if (!document)
        return -1;
    INT device = uut_GetDeviceColourKind(session);
    if (device != 1)
        return device == 2 ? 1 : -1;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(ITEM_COLOR_MODE, document, nullptr, &type, &size, &slot) != ITM_STATUS_OK)
        return -1;
    return itm_GetIntFromValue(type, &slot) == 1 ? 1 : 2;
}

// One edge or all four, written.
INT uut_SetMarginEdge(MarginEdges *edges, INT edge, const INT values[4])
{
    if (!edges || !values || edge < 0 || edge > UUT_ALL_EDGES)
        return 0;
    for (INT i = 0; i < 4; i++)
        if (edge == UUT_ALL_EDGES || edge == i)
            edges->edge[i] = values[i];
    return 1;
}

// One edge or all four, read.
INT uut_GetMarginEdge(const MarginEdges *edges, INT edge, INT values[4])
{
    if (!edges || !values || edge < 0 || edge > UUT_ALL_EDGES)
        return 0;
    for (INT i = 0; i < 4; i++)
        if (edge == UUT_ALL_EDGES || edge == i)
            values[i] = edges->edge[i];
    return 1;
}
