// The port side of the host module on the simulated printer, shared by every
// program that drives the module's exports: the exports as a table (taken
// with GetProcAddress or linked directly), the status switches a run begins
// with, the size of the stream's pieces, and the device steps after a job (an
// EEPROM write read back, a firmware download) with the lines that tell what
// the module answered and what the printer holds.
#pragma once

#include <windows.h>

#include "sim.h"

#include <string>

// Every unsolicited status on, ahead of the job's own PJL.
#define SIM_USTATUS_ON "\x1b%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n"
// Bytes handed in with one write call, as a port-side component would.
#define SIM_PORT_CHUNK 65536u
// Most EEPROM bytes one device step writes and reads back.
#define SIM_EEPROM_STEP_MAX 256u

// The module's exports a port side uses, in the calling convention of its DLL.
struct SimModuleExports {
    BOOL(WINAPI *open)
    (LPVOID user, BOOL(WINAPI *write)(LPVOID, LPCVOID, DWORD, LPDWORD),
     BOOL(WINAPI *read)(LPVOID, LPVOID, DWORD, LPDWORD), HANDLE *handle);
    BOOL(WINAPI *close)(HANDLE handle);
    BOOL(WINAPI *write)(HANDLE handle, const BYTE *data, DWORD length, LPDWORD consumed);
    BOOL(WINAPI *read)(HANDLE handle, LPBYTE buffer, DWORD length, LPDWORD got);
    BOOL(WINAPI *eeprom)(HANDLE handle, DWORD type, LPBYTE buffer, DWORD address, DWORD count);
    BOOL(WINAPI *startFlash)(HANDLE handle, DWORD mode);
    BOOL(WINAPI *writeFlash)(HANDLE handle, const BYTE *image, DWORD length, DWORD unused);
    BOOL(WINAPI *endFlash)(HANDLE handle);
};

// The device steps of a run after its job.
struct SimDeviceSteps {
    BOOL eeprom;           // write eepromCount bytes of a counting pattern at eepromAddress, then read them back
    DWORD eepromAddress;   // 0 .. 0xFFFF
    DWORD eepromCount;     // 1 .. SIM_EEPROM_STEP_MAX
    std::string firmware;  // image to download in flash mode 1 ("" for none)
};

// A firmware image of length bytes (at least 14) that the printer takes:
// "KHD1", the length at offset 6 and value at offset 10 (little-endian), then
// a counting pattern.
std::string sim_FirmwareImage(DWORD length, DWORD value);
// Reads "ADDRESS:COUNT" (each decimal or 0x hex) into the EEPROM step; FALSE
// with error set for an address past 0xFFFF or a count outside 1 ..
// SIM_EEPROM_STEP_MAX.
BOOL sim_ParseEepromStep(const std::string &text, SimDeviceSteps *steps, std::string *error);
// Runs the steps on an open handle; answers one line a call and one for what
// the printer holds afterwards ("eeprom write 0x0100 16: TRUE", "printer
// firmware: 4096 bytes, the image"). failed is set when a call answered
// FALSE or the printer does not hold what was sent.
std::string sim_RunDeviceSteps(const SimModuleExports &module, HANDLE handle, SimPrinter *printer,
                               const SimDeviceSteps &steps, BOOL *failed);
