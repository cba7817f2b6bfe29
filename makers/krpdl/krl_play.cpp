// Plays calls of the text form through a loaded library's entry points.
#include "krl_calls.h"

#include <cstring>

namespace {

// Reads a call's arguments by position without a range check of its own; krl_PlayCall compares the
// count with the signature before it makes one. Pointers from P lead into the call's own bytes, so
// the call must stay unchanged while an entry uses them.
struct Player {
    KrlCall &call;
    float F(size_t i) const
    {
        return static_cast<float>(call.args[i].number);
    }
    WORD W(size_t i) const
    {
        return static_cast<WORD>(call.args[i].number);
    }
    DWORD D(size_t i) const
    {
        return static_cast<DWORD>(call.args[i].number);
    }
    template <typename T> T *P(size_t i) const
    {
        KrlArg &a = call.args[i];
        // An argument marked null and one with no bytes both reach the entry as a null pointer.
        return a.null || a.bytes.empty() ? nullptr : reinterpret_cast<T *>(a.bytes.data());
    }
};

template <typename T> T Entry(const PdlFunctionTable &table, DWORD index)
{
    // The table's pointer is cast to whatever type is asked for, so the compiler cannot notice a
    // type that does not belong to the index.
    return reinterpret_cast<T>(reinterpret_cast<void *>(table.entries[index]));
}

}  // namespace

// Returns the entry's own result, or -1 when the call cannot be made. The caller cannot tell that
// -1 from one an entry returns.
INT krl_PlayCall(const PdlFunctionTable &table, PDLHANDLE *handle, HANDLE printer, KrlCall &call)
{
    const char *sig = krl_Signature(call.entry);
    // After this check the positions used in a case are in range as long as they stay below the
    // signature's length, and an empty table slot is not called.
    if (call.entry >= PDL_ENTRY_COUNT || call.args.size() != std::strlen(sig) || !table.entries[call.entry])
        return -1;
    // The spool block carries the printer handle of this run.
    for (size_t i = 0; sig[i]; ++i)
        if (sig[i] == 'S' && !call.args[i].null && call.args[i].bytes.size() == sizeof(PdlSpoolBlock))
            std::memcpy(call.args[i].bytes.data() + offsetof(PdlSpoolBlock, printer), &printer, sizeof(printer));
    Player a{call};
    PDLHANDLE h = *handle;
// Pastes one name into both the function type and the index, so the two stay paired: E(SetAxis) is
// Entry<PFN_KR_SetAxis>(table, PDL_INDEX_SetAxis).
#define E(name) Entry<PFN_KR_##name>(table, PDL_INDEX_##name)
    switch (call.entry) {
    case PDL_INDEX_SetAxis: return E(SetAxis)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    case PDL_INDEX_InitClip: return E(InitClip)(h);
    case PDL_INDEX_SetRectangleClip: return E(SetRectangleClip)(h, a.W(0), a.P<PdlPoint>(1), a.P<PdlPoint>(2));
    case PDL_INDEX_ClipPath: return E(ClipPath)(h, a.W(0));
    case PDL_INDEX_SetLineWidth: return E(SetLineWidth)(h, a.F(0));
    case PDL_INDEX_SetLineCap: return E(SetLineCap)(h, a.W(0));
    case PDL_INDEX_SetLineJoin: return E(SetLineJoin)(h, a.W(0));
    case PDL_INDEX_SetMiterLimit: return E(SetMiterLimit)(h, a.F(0));
    case PDL_INDEX_SetLineType: return E(SetLineType)(h, a.W(0), a.F(1), a.W(2), a.P<FLOAT>(3));
    case PDL_INDEX_AdjustStroke: return E(AdjustStroke)(h, a.D(0));
    case PDL_INDEX_SetFillMode: return E(SetFillMode)(h, a.W(0));
    case PDL_INDEX_SetDrawMode: return E(SetDrawMode)(h, a.W(0));
    case PDL_INDEX_SetRopMode: return E(SetRopMode)(h, a.W(0), a.D(1));
    case PDL_INDEX_SetSolidColor: return E(SetSolidColor)(h, a.W(0), a.W(1), a.P<BYTE>(2));
    case PDL_INDEX_SetHatchPattern:
        // Arguments 4 and 8 are the high and low nibbles of the style as krl_Draw reads them:
        // style 3 is 0 and 3.
        return E(SetHatchPattern)(h, a.P<PdlPoint>(0), a.W(1), a.W(2), a.W(3), a.W(4), a.P<BYTE>(5), a.P<BYTE>(6),
                                  a.W(7), a.W(8));
    case PDL_INDEX_SetMaskPattern:
        return E(SetMaskPattern)(h, a.P<PdlPoint>(0), a.W(1), a.W(2), a.W(3), a.P<BYTE>(4), a.W(5), a.W(6),
                                 a.P<BYTE>(7), a.W(8), a.P<BYTE>(9), a.W(10));
    case PDL_INDEX_SetRasterPattern:
        return E(SetRasterPattern)(h, a.P<PdlPoint>(0), a.W(1), a.W(2), a.W(3), a.W(4), a.W(5), a.W(6), a.D(7),
                                   a.P<BYTE>(8));
    case PDL_INDEX_SetGraphicsMode: return E(SetGraphicsMode)(h, a.W(0), a.W(1));
    case PDL_INDEX_InitPath: return E(InitPath)(h);
    case PDL_INDEX_ClosePath: return E(ClosePath)(h);
    case PDL_INDEX_DrawPath: return E(DrawPath)(h);
    // The count is of points, two floats each as krl_Draw reads them, so 3 points need 24 bytes.
    case PDL_INDEX_AddLinePath: return E(AddLinePath)(h, a.W(0), a.P<FLOAT>(1));
    case PDL_INDEX_AddRectanglePath: return E(AddRectanglePath)(h, a.F(0), a.F(1));
    case PDL_INDEX_DrawLine: return E(DrawLine)(h, a.W(0), a.P<FLOAT>(1));
    case PDL_INDEX_DrawScanline: return E(DrawScanline)(h);
    case PDL_INDEX_DrawRectangle: return E(DrawRectangle)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.W(4));
    case PDL_INDEX_DrawImageMask:
        // Argument 11 is the mask's length, with whole bytes a row: 20 x 10 dots make 3 * 10 = 30.
        return E(DrawImageMask)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.W(8), a.W(9),
                                a.W(10), a.D(11), a.P<BYTE>(12));
    case PDL_INDEX_DrawImage:
        // Lengths and their data stand apart: 12 belongs to the mask in 24, 18 to the palette in
        // 19, and 23 to the picture in 25.
        return E(DrawImage)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.W(8), a.W(9), a.W(10),
                            a.W(11), a.D(12), a.W(13), a.W(14), a.W(15), a.W(16), a.W(17), a.D(18), a.P<BYTE>(19),
                            a.W(20), a.W(21), a.W(22), a.D(23), a.P<BYTE>(24), a.P<BYTE>(25), a.D(26));
    case PDL_INDEX_DrawFont: return E(DrawFont)(h);
    case PDL_INDEX_StartJob: return E(StartJob)(h, a.W(0));
    case PDL_INDEX_EndJob: return E(EndJob)(h);
    case PDL_INDEX_StartPage: return E(StartPage)(h, a.P<PdlPageMode>(0), a.P<PdlSpoolBlock>(1), a.P<PdlPageSetup>(2));
    case PDL_INDEX_EndPage: return E(EndPage)(h, a.P<PdlPageSetup>(0));
    case PDL_INDEX_ShowPage: return E(ShowPage)(h);
    case PDL_INDEX_SetPatternResolution: return E(SetPatternResolution)(h, a.W(0));
    case PDL_INDEX_SetColorParameter: return E(SetColorParameter)(h, a.P<PdlColourBlock>(0));
    case PDL_INDEX_MovePoint: return E(MovePoint)(h, a.F(0), a.F(1));
    // The one case that writes *handle, and it passes none to the library. A failed start stores
    // null over the old handle, and the pointer is turned into the result 0 or -1.
    case PDL_INDEX_Initialize:
        *handle = E(Initialize)(a.P<PdlDeviceBlock>(0), a.P<PdlSpoolBlock>(1), a.P<PdlRenderBlock>(2),
                                a.P<PdlColourBlock>(3), a.P<PdlDebugBlock>(4), a.P<PdlNameBlock>(5));
        return *handle ? 0 : -1;
    case PDL_INDEX_Finalize: return E(Finalize)(h);
    case PDL_INDEX_GetMemSize: return E(GetMemSize)(h);
    case PDL_INDEX_AddEllipseArcPath: return E(AddEllipseArcPath)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    case PDL_INDEX_AddEllipseChordPath:
        return E(AddEllipseChordPath)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    case PDL_INDEX_AddEllipsePiePath: return E(AddEllipsePiePath)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    // The count is of curves, each with three points or six floats: 2 curves need 48 bytes.
    case PDL_INDEX_AddBezierPath: return E(AddBezierPath)(h, a.W(0), a.P<FLOAT>(1));
    case PDL_INDEX_AddRoundRectanglePath:
        return E(AddRoundRectanglePath)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    // A circle has one radius, so its angles sit at 3 and 4, where an ellipse has them at 4 and 5.
    case PDL_INDEX_DrawCircleArc: return E(DrawCircleArc)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4));
    case PDL_INDEX_DrawEllipseArc: return E(DrawEllipseArc)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    case PDL_INDEX_DrawEllipseChord: return E(DrawEllipseChord)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    case PDL_INDEX_DrawCirclePie: return E(DrawCirclePie)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4));
    case PDL_INDEX_DrawEllipsePie: return E(DrawEllipsePie)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    // Unlike AddBezierPath this brings its own start point, in 1 and 2, in front of the curves.
    case PDL_INDEX_DrawBezier: return E(DrawBezier)(h, a.W(0), a.F(1), a.F(2), a.P<FLOAT>(3));
    case PDL_INDEX_DrawRoundRectangle: return E(DrawRoundRectangle)(h, a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5));
    case PDL_INDEX_SetLogFont: return E(SetLogFont)(h);
    case PDL_INDEX_DrawCodeFont: return E(DrawCodeFont)(h);
    case PDL_INDEX_DrawDataFont: return E(DrawDataFont)(h, a.F(0), a.F(1), a.D(2), a.P<BYTE>(3));
    case PDL_INDEX_SendJobHeader: return E(SendJobHeader)(h, a.P<JobBlockHead>(0));
    case PDL_INDEX_SendJobTrailer: return E(SendJobTrailer)(h, a.P<JobBlockHead>(0));
    case PDL_INDEX_ErrorFinalize: return E(ErrorFinalize)(h);
    case PDL_INDEX_SetRasterSmoothingMode: return E(SetRasterSmoothingMode)(h, a.W(0), a.W(1));
    // An index within the table that has no case here is refused like one outside it.
    default: return -1;
    }
#undef E
}
