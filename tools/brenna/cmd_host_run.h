// A RAW job through the host module on the simulated printer, in virtual time:
// what "brenna host run" does before it writes the pages, shared with the
// end-to-end benchmark.
#pragma once

#include "windows.h"

#include "sim.h"
#include "sim_port.h"

#include <string>
#include <vector>

namespace brenna {

// The printer's ends of the port as PYX_Open takes them.
typedef BOOL(WINAPI *HostPortWrite)(LPVOID user, LPCVOID data, DWORD length, LPDWORD written);
typedef BOOL(WINAPI *HostPortRead)(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got);

struct HostJobRun {
    // What to run: the job's bytes, the printer's fault script ("" for none)
    // and the ends the module talks to (the simulated printer's, or a
    // program's that forward to them, handed the printer as user).
    std::string stream;
    std::string faults;
    HostPortWrite write = sim_Write;
    HostPortRead read = sim_Read;
    // Pages after which the job is cancelled with the module's cancel export
    // (0: not cancelled).
    DWORD cancelAfter = 0;
    // Whether that cancel was sent.
    bool cancelled = false;
    // Device steps once the job has ended (none by default).
    SimDeviceSteps steps = {};
    // What came of it: the pages the printer printed in order, the replies,
    // the packet log and count, the printer's violations and the virtual time
    // the job took; status 1 when the module stopped taking the stream or the
    // job did not end (each said on standard error).
    std::vector<SimPage> printed;
    std::string replies;
    std::string packetLog;
    size_t packets = 0;
    std::vector<std::string> violations;
    ULONGLONG virtualMs = 0;
    std::string deviceLines;  // what the device steps answered
    int status = 0;
};

// Opens the module on a new simulated printer, feeds it the stream with every
// unsolicited status on, waits until it has printed all it has and closes it.
// False with a one-line error when the printer or the module cannot be made.
bool RunHostJob(HostJobRun &run, std::string &error);

}  // namespace brenna
