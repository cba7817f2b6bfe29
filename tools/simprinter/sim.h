// A simulated printer on the raw channel of the host module: its write and read
// callbacks are the port side's callbacks of PYX_Open (user value: the
// SimPrinter). It checks every packet it receives and notes each violation,
// answers one reply block per read, keeps a device model (state, conditions,
// counters, free memory, trays, a 64 KiB EEPROM, a firmware image), keeps the
// pages it prints (decoded into bitmaps when a raster decoder is set) and can
// be scripted with faults. An 'S' packet drops the pages it holds unprinted.
#pragma once

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Device state codes (byte 12 of the 'S' block).
#define SIM_STATE_WARMUP 1
#define SIM_STATE_READY 2
#define SIM_STATE_TRAY_EMPTY 101
#define SIM_STATE_COVER_OPEN 104
#define SIM_STATE_JAM 106
#define SIM_STATE_JAM_CLEARED 121

#define SIM_EEPROM_SIZE 65536u
// Free memory of an idle device, and the most raster bytes one page may carry.
#define SIM_MEMORY 8388608u
// Most bytes of a firmware image the device takes.
#define SIM_FLASH_MAX 67108864u

// Fault kinds. Channel faults strike write or read calls; device faults change
// what the status replies report.
enum SimFaultKind {
    SIM_FAULT_WRITE_FAIL = 1, // write calls answer FALSE and take nothing
    SIM_FAULT_WRITE_SHORT,    // write calls take at most param bytes
    SIM_FAULT_WRITE_CORRUPT,  // one byte (offset param of the call) arrives flipped
    SIM_FAULT_READ_FAIL,      // read calls answer FALSE; the reply waiting is lost
    SIM_FAULT_READ_EMPTY,     // read calls deliver nothing yet (the reply waits)
    SIM_FAULT_READ_SHORT,     // read calls deliver at most param bytes of the reply
    SIM_FAULT_WRONG_REPLY,    // replies of status requests begin with param instead
    SIM_FAULT_WARMUP,         // state 1 for count 'S' replies
    SIM_FAULT_JAM,            // jam at location param: pages in memory are lost;
                              // after count 'S' replies the jam is cleared ('y'),
                              // and an 'S' packet makes the device ready again
    SIM_FAULT_TRAY_EMPTY,     // state 101 (tray kind param, paper code param2) for count replies
    SIM_FAULT_COVER_OPEN,     // state 104 for count replies
    SIM_FAULT_NO_MEMORY,      // no room (flag 0x10, free memory 0) for count replies
    SIM_FAULT_BUSY,           // the device reports itself in use for count open packets
    SIM_FAULT_CONDITION,      // condition byte 13 = param for count replies
    SIM_FAULT_CANCEL,         // sub-state 33 (cancel requested) for count replies
    SIM_FAULT_FLASH_REJECT,   // the next firmware download is refused
    SIM_FAULT_STATE,          // device state param for count replies; nothing prints meanwhile
};

// One scripted fault. Channel faults: the calls after the next at calls, count
// of them. Device faults: struck once the device has printed at page images
// (0: at once), lasting count status replies (or open packets).
struct SimFault {
    DWORD kind;
    DWORD at;
    DWORD count;
    DWORD param;
    DWORD param2;
};

// One printed page image: a copy of one received page.
struct SimPage {
    DWORD job;                 // job packets 'P' received before it (1 for the first job)
    DWORD index;               // pages received before it in the job
    DWORD copy;                // 1 .. copies
    DWORD copies;
    DWORD width, height;       // dots, from the page setup
    BYTE source;               // paper source (tray) of the page setup
    BYTE paperCode;
    BYTE duplexFirst;          // 0x80 on the first side of a duplex group
    BYTE mediaType;
    BYTE substituteTray;
    BYTE setup[24];            // the page-setup payload as received
    std::vector<BYTE> data;    // the raster bytes as received
    BOOL decoded;              // bitmap holds the decoded page
    std::vector<BYTE> bitmap;  // one bit a dot, rows of (width + 7) / 8 bytes, 1 = black
};

// Decodes a page's raster bytes into a bitmap of width x height dots; FALSE
// when the bytes are not a whole page.
typedef BOOL (*SimRasterDecoder)(const BYTE *data, DWORD length, DWORD width, DWORD height,
                                 std::vector<BYTE> *bitmap);

// A received packet, for the packet log.
struct SimPacket {
    BYTE letter;
    BYTE sequence;
    std::vector<BYTE> payload;
    DWORD dataLength;          // plain bytes that followed it (raster data, firmware image)
};

struct SimPrinter {
    std::mutex lock;
    // Channel.
    std::vector<BYTE> incoming;        // bytes of a packet not yet whole
    DWORD rawExpected;                 // plain bytes still to come after 'R' or 'p'
    BYTE rawKind;                      // 'R' or 'p' while plain bytes come
    std::vector<BYTE> raw;             // the plain bytes so far
    BOOL rawKept;                      // FALSE when the plain bytes are too many to keep
    std::deque<std::vector<BYTE>> replies;
    DWORD writeCalls, readCalls;
    BOOL sessionOpen;
    // Since the last open packet a channel fault struck (the host may have
    // lost an exchange) or the open was answered with the device in use: the
    // host may then start again with an open packet inside the session.
    BOOL mayReopen;
    BOOL sequenceKnown;
    BYTE sequence;
    std::vector<std::string> violations;
    std::vector<SimPacket> packets;
    // Device model.
    BYTE state;
    BYTE substate;
    BYTE conditionA, conditionB;
    DWORD printedCounter;              // printed page images (the low 16 bits are reported)
    DWORD pageCount;
    DWORD freeMemory;
    BYTE trayKind, trayPaper;
    BYTE jamLocation;
    BYTE flashResult;                  // byte 23 of the next 'S' reply after a commit
    DWORD jobs;                        // job packets received
    DWORD pagesInJob;
    DWORD eepromCommands;
    DWORD letterCounts[256];
    BYTE eeprom[SIM_EEPROM_SIZE];
    std::vector<BYTE> firmware;        // the last image the device took
    DWORD flashHeaderA, flashHeaderB;
    BYTE setup[24];                    // last page setup received
    BOOL setupValid;
    std::deque<SimPage> memory;        // received pages not yet printed whole
    std::vector<SimPage> printed;
    SimRasterDecoder decoder;
    // Scripted faults and what is left of the device faults struck.
    std::vector<SimFault> faults;
    std::vector<DWORD> faultBase;      // calls counted when each fault was added
    DWORD warmupLeft, jamLeft, trayLeft, coverLeft, memoryLeft, busyLeft, conditionLeft, cancelLeft, stateLeft;
    BYTE stateCode;                    // the state a state fault reports
    BOOL jammed, flashReject;
};

// A new simulated printer: ready, empty, EEPROM all 0xFF, pages decoded as
// lines of the host module's line encoding. Owned by the caller; free with sim_Free.
SimPrinter *sim_New();
void sim_Free(SimPrinter *printer);
// Another raster decoder (NULL: pages keep their bytes only).
void sim_SetRasterDecoder(SimPrinter *printer, SimRasterDecoder decoder);
// Adds a scripted fault.
void sim_AddFault(SimPrinter *printer, const SimFault &fault);
// Adds faults from text, one a line: a kind name ("jam", "tray-empty",
// "cover-open", "no-memory", "busy", "warmup", "condition", "cancel",
// "state", "flash-reject", "write-fail", "write-short", "write-corrupt", "read-fail",
// "read-empty", "read-short", "wrong-reply") and key=value words at, count,
// param, param2; '#' starts a comment. FALSE with error set on a bad line.
BOOL sim_AddFaultsFromText(SimPrinter *printer, const std::string &text, std::string *error);

// The port side's callbacks (user value: the SimPrinter).
BOOL WINAPI sim_Write(LPVOID user, LPCVOID data, DWORD length, LPDWORD written);
BOOL WINAPI sim_Read(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got);

// The violations noted so far, one text each.
std::vector<std::string> sim_Violations(SimPrinter *printer);
// Violations collapsed into one line per kind (the same text but for its
// numbers), in the order each kind first came: the first text, with the count
// when the kind came more than once.
std::vector<std::string> sim_ViolationSummary(const std::vector<std::string> &violations);
// The packet log: one line a packet ("3 Q 24: 80 01 ..." and the plain bytes that followed).
std::string sim_PacketLog(SimPrinter *printer);
// Writes a printed page's bitmap as a binary PBM; FALSE when it was not decoded.
BOOL sim_PagePbm(const SimPage &page, std::string *out);
