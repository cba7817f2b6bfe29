// The host module's exports, as a port-side component calls them. Each answers
// a Windows BOOL; the handle is the one PYX_Open gave.
#pragma once

#include <windows.h>

// write(user, data, length, out written) and read(user, buffer, length, out got);
// each answers nonzero on success.
typedef BOOL(WINAPI *PYX_WRITE_PROC)(LPVOID user, LPCVOID data, DWORD length, LPDWORD written);
typedef BOOL(WINAPI *PYX_READ_PROC)(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got);

extern "C" {
__declspec(dllexport) BOOL WINAPI PYX_Open(LPVOID user, PYX_WRITE_PROC writeProc, PYX_READ_PROC readProc,
                                           HANDLE *handle);
__declspec(dllexport) BOOL WINAPI PYX_Close(HANDLE handle);
__declspec(dllexport) BOOL WINAPI PYX_Write(HANDLE handle, const BYTE *data, DWORD length, LPDWORD consumed);
__declspec(dllexport) BOOL WINAPI PYX_Read(HANDLE handle, LPBYTE buffer, DWORD length, LPDWORD got);
__declspec(dllexport) BOOL WINAPI PYX_GetPrinterStatus(HANDLE handle, DWORD type, LPBYTE buffer, DWORD length,
                                                       LPDWORD got);
__declspec(dllexport) BOOL WINAPI PYX_EEPROMCommand(HANDLE handle, DWORD type, LPBYTE buffer, DWORD address,
                                                    DWORD count);
__declspec(dllexport) BOOL WINAPI PYX_JobCancel(HANDLE handle);
__declspec(dllexport) BOOL WINAPI PYX_StartFlash(HANDLE handle, DWORD mode);
__declspec(dllexport) BOOL WINAPI PYX_WriteFlash(HANDLE handle, const BYTE *image, DWORD length, DWORD unused);
__declspec(dllexport) BOOL WINAPI PYX_EndFlash(HANDLE handle);
}

// Types of the exports for GetProcAddress.
typedef BOOL(WINAPI *PYX_OPEN_PROC)(LPVOID, PYX_WRITE_PROC, PYX_READ_PROC, HANDLE *);
typedef BOOL(WINAPI *PYX_CLOSE_PROC)(HANDLE);
typedef BOOL(WINAPI *PYX_WRITE_EXPORT)(HANDLE, const BYTE *, DWORD, LPDWORD);
typedef BOOL(WINAPI *PYX_READ_EXPORT)(HANDLE, LPBYTE, DWORD, LPDWORD);
