// Tests of the sheet's model and settings: unit options, model options and
// page-list mode, fax models, colour kinds of the device and the job, a
// setting of the page's session, and the four-edge records of margins.
#include "uut.h"

#include "ddd_session.h"
#include "engine/pge.h"

// Both options come from the sheet's model option set and measurement system.
INT uut_GetUnitOptions(const SheetState *sheet, INT options[2])
{
    CapabilitySet caps;
    if (!sheet || !options || !pge_GetModelOptions(sheet, &caps))
        return 0;
    options[0] = ddd_TestCapabilityBit(&caps, UUT_OPTION_INCH_UNITS) && pge_GetMeasureSystem(sheet) == PGE_UNIT_INCH;
    options[1] = ddd_TestCapabilityBit(&caps, UUT_OPTION_RANGES_BY_TENS) ? 1 : 0;
    return 1;
}

// The core's capability test over the sheet's option set.
INT uut_HasModelOption(const SheetState *sheet, DWORD option)
{
    CapabilitySet caps;
    if (!sheet || !pge_GetModelOptions(sheet, &caps))
        return 0;
    return ddd_TestCapabilityBit(&caps, option) ? 1 : 0;
}

// 0 without page lists; with them 1, or 2 for the second kind.
INT uut_GetPageListMode(const SheetState *sheet, INT *mode)
{
    if (!sheet || !mode)
        return 0;
    if (!uut_HasModelOption(sheet, UUT_OPTION_PAGE_LISTS))
        *mode = 0;
    else
        *mode = uut_HasModelOption(sheet, UUT_OPTION_PAGE_LIST_KIND) ? 2 : 1;
    return 1;
}

// The job-control kind of the sheet's model file.
INT uut_IsFaxModel(const SheetState *sheet)
{
    if (!sheet || !sheet->model)
        return 0;
    return ddd_GetJobControlKind(sheet->model->mainFile) == 2 ? 1 : 0;
}

// One setting of the context's current settings pair.
INT uut_ReadPageSetting(MessageContext *context, WORD item, ValueSlot *value)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!context || !value || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    WORD type = 0;
    DWORD size = 0;
    return itm_GetValue(item, document, device, &type, &size, value) == ITM_STATUS_OK ? 1 : 0;
}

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
