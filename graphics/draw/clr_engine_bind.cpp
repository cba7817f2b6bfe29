// The colour engine's binding into a job's colour context and its release:
// the maker's module named by the model, its seven entry points by name, and
// the engine handle for the model's data file. An engine that cannot be had is
// simply not used; colour conversion then runs on the chains alone.
#include "clr.h"

#include "ddd_graphics.h"
#include "trc.h"

namespace {

// Model strings: the engine's data file (1) and its module (4).
constexpr WORD kDataFileString = 1;
constexpr WORD kModuleString = 4;

// The entry points by name, in the order of the CLR_LUM_ indices.
const char *const kEntryNames[CLR_LUM_ENTRY_COUNT] = {
    "LUM_LoadLUM32",         "LUM_FreeLUM32",     "LUM_CreateParam_Begin32", "LUM_CreateParam32",
    "LUM_CreateParam_End32", "LUM_DeleteParam32", "LUM_ColorConvert32",
};

// Forgets the module and its entry points (the handle must be 0 already).
void Unbind(ColourContext *context)
{
    if (context->engineModule)
        FreeLibrary(context->engineModule);
    context->engineModule = nullptr;
    for (FARPROC &entry : context->engineEntry)
        entry = nullptr;
}

template <typename T> T Entry(const ColourContext *context, DWORD index)
{
    return reinterpret_cast<T>(reinterpret_cast<void *>(context->engineEntry[index]));
}

}  // namespace

void clr_BindEngine(ColourContext *context, HANDLE printer)
{
    if (!context || context->engineHandle != 0 || context->engineModule || !printer)
        return;
    WCHAR *modulePath = ddd_GetDLLName(printer, kModuleString);
    if (!modulePath) {
        trc_Printf(TEXT("clr_BindEngine: the model names no colour engine"));
        return;
    }
    context->engineModule = LoadLibraryW(modulePath);
    if (!context->engineModule) {
        trc_Printf(TEXT("clr_BindEngine: %s cannot be loaded"), modulePath);
        GlobalFree(modulePath);
        return;
    }
    // All seven or none: an engine that lacks one is not used.
    for (DWORD i = 0; i < CLR_LUM_ENTRY_COUNT; ++i) {
        context->engineEntry[i] = GetProcAddress(context->engineModule, kEntryNames[i]);
        if (!context->engineEntry[i]) {
            trc_Printf(TEXT("clr_BindEngine: %s lacks %hs"), modulePath, kEntryNames[i]);
            Unbind(context);
            GlobalFree(modulePath);
            return;
        }
    }
    GlobalFree(modulePath);
    WCHAR *dataPath = ddd_GetDLLName(printer, kDataFileString);
    if (dataPath) {
        context->engineHandle = Entry<PFN_LUM_LoadLUM32>(context, CLR_LUM_LOAD)(dataPath);
        if (context->engineHandle == 0)
            trc_Printf(TEXT("clr_BindEngine: the engine gives no handle for %s"), dataPath);
        GlobalFree(dataPath);
    } else {
        trc_Printf(TEXT("clr_BindEngine: the model names no data file of the colour engine"));
    }
    // Without a handle the engine is never used: its module goes at once.
    if (context->engineHandle == 0)
        Unbind(context);
}

void clr_ReleaseEngine(ColourContext *context)
{
    if (!context)
        return;
    if (context->engineHandle != 0 && context->engineModule) {
        Entry<PFN_LUM_DeleteParam32>(context, CLR_LUM_DELETE)(context->engineHandle);
        Entry<PFN_LUM_FreeLUM32>(context, CLR_LUM_FREE)(context->engineHandle);
    }
    context->engineHandle = 0;
    Unbind(context);
}
