// A record whose fields come in another order than Windows has them.
typedef struct _FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    RECTL ImageableArea;
    SIZEL Size;
} FORM_INFO_1W, *PFORM_INFO_1W;
