// A parameter of another type than Windows gives it.
HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes);
