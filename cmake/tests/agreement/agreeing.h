// Declarations as Windows has them: the check passes.
#define MAX_PATH 260
#define GMEM_MOVEABLE 0x0002u
typedef int16_t SHORT, *PSHORT;
typedef intptr_t (*FARPROC)();
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
static_assert(sizeof(SYSTEMTIME) == 16);
typedef struct _FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
} FORM_INFO_1W, *PFORM_INFO_1W;
