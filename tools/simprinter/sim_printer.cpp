// The simulated printer: packet checks, reply blocks, the device model and the
// scripted faults.
#include "sim.h"

#include "rst.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Stores and reads 16- and 32-bit values little-endian.
static void sim_PutU32(BYTE *at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (BYTE)(value >> (8 * i));
}
static DWORD sim_GetU32(const BYTE *at)
{
    return (DWORD)at[0] | (DWORD)at[1] << 8 | (DWORD)at[2] << 16 | (DWORD)at[3] << 24;
}
static DWORD sim_GetU16(const BYTE *at) { return (DWORD)at[0] | (DWORD)at[1] << 8; }

// Notes a violation (printer lock held).
static void sim_Note(SimPrinter *p, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void sim_Note(SimPrinter *p, const char *format, ...)
{
    char text[200];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    p->violations.push_back(text);
}

// Decodes a page of encoded lines stored back to back; every byte must belong
// to one of its lines.
static BOOL sim_DecodeLines(const BYTE *data, DWORD length, DWORD width, DWORD height, std::vector<BYTE> *bitmap)
{
    if (width == 0 || height == 0)
        return FALSE;
    const DWORD row = (width - 1) / 8 + 1;
    bitmap->assign((size_t)row * height, 0);
    const DWORD used = rst_DecodeLines(data, length, row, height, bitmap->data(), row);
    if (used == 0 || used != length) {
        bitmap->clear();
        return FALSE;
    }
    return TRUE;
}

// A new printer, ready and empty.
SimPrinter *sim_New()
{
    SimPrinter *p = new SimPrinter();
    p->rawExpected = 0;
    p->rawKind = 0;
    p->rawKept = TRUE;
    p->writeCalls = p->readCalls = 0;
    p->sessionOpen = FALSE;
    p->mayReopen = FALSE;
    p->sequenceKnown = FALSE;
    p->sequence = 0;
    p->state = SIM_STATE_READY;
    p->substate = 0;
    p->conditionA = p->conditionB = 0;
    p->printedCounter = p->pageCount = 0;
    p->freeMemory = SIM_MEMORY;
    p->trayKind = p->trayPaper = 0;
    p->jamLocation = 0;
    p->flashResult = 0;
    p->jobs = p->pagesInJob = p->eepromCommands = 0;
    std::memset(p->letterCounts, 0, sizeof(p->letterCounts));
    std::memset(p->eeprom, 0xFF, sizeof(p->eeprom));
    p->flashHeaderA = p->flashHeaderB = 0;
    std::memset(p->setup, 0, sizeof(p->setup));
    p->setupValid = FALSE;
    p->decoder = sim_DecodeLines;
    p->warmupLeft = p->jamLeft = p->trayLeft = p->coverLeft = 0;
    p->memoryLeft = p->busyLeft = p->conditionLeft = p->cancelLeft = p->stateLeft = 0;
    p->stateCode = 0;
    p->jammed = p->flashReject = FALSE;
    return p;
}

// Frees a printer of sim_New.
void sim_Free(SimPrinter *printer) { delete printer; }

// Sets the raster decoder used for pages received from now on.
void sim_SetRasterDecoder(SimPrinter *printer, SimRasterDecoder decoder)
{
    std::lock_guard<std::mutex> hold(printer->lock);
    printer->decoder = decoder;
}

// TRUE for the faults that strike write or read calls.
static BOOL sim_IsWriteFault(DWORD kind)
{
    return kind == SIM_FAULT_WRITE_FAIL || kind == SIM_FAULT_WRITE_SHORT || kind == SIM_FAULT_WRITE_CORRUPT;
}
static BOOL sim_IsReadFault(DWORD kind)
{
    return kind == SIM_FAULT_READ_FAIL || kind == SIM_FAULT_READ_EMPTY || kind == SIM_FAULT_READ_SHORT ||
           kind == SIM_FAULT_WRONG_REPLY;
}

// Adds a fault; channel faults count calls from now, device faults are struck later.
void sim_AddFault(SimPrinter *printer, const SimFault &fault)
{
    std::lock_guard<std::mutex> hold(printer->lock);
    printer->faults.push_back(fault);
    DWORD base = 0;
    if (sim_IsWriteFault(fault.kind))
        base = printer->writeCalls;
    else if (sim_IsReadFault(fault.kind))
        base = printer->readCalls;
    printer->faultBase.push_back(base);
}

// The channel fault of a kind class that strikes this call, or NULL.
static const SimFault *sim_ChannelFault(SimPrinter *p, BOOL (*isKind)(DWORD), DWORD call)
{
    for (size_t i = 0; i < p->faults.size(); ++i) {
        const SimFault &f = p->faults[i];
        const DWORD first = p->faultBase[i] + f.at + 1;
        if (isKind(f.kind) && call >= first && call - first < f.count)
            return &f;
    }
    return NULL;
}

// Strikes the device faults whose page has come (each once).
static void sim_StrikeFaults(SimPrinter *p)
{
    for (size_t i = 0; i < p->faults.size(); ++i) {
        const SimFault &f = p->faults[i];
        if (sim_IsWriteFault(f.kind) || sim_IsReadFault(f.kind) || p->faultBase[i] || p->printedCounter < f.at)
            continue;
        p->faultBase[i] = 1;
        switch (f.kind) {
        case SIM_FAULT_WARMUP: p->warmupLeft = f.count; break;
        case SIM_FAULT_JAM:
            p->jammed = TRUE;
            p->jamLeft = f.count;
            p->jamLocation = (BYTE)f.param;
            // The pages in the device are lost; the host sends them again.
            p->memory.clear();
            p->freeMemory = SIM_MEMORY;
            break;
        case SIM_FAULT_TRAY_EMPTY:
            p->trayLeft = f.count;
            p->trayKind = (BYTE)f.param;
            p->trayPaper = (BYTE)f.param2;
            break;
        case SIM_FAULT_COVER_OPEN: p->coverLeft = f.count; break;
        case SIM_FAULT_NO_MEMORY: p->memoryLeft = f.count; break;
        case SIM_FAULT_BUSY: p->busyLeft = f.count; break;
        case SIM_FAULT_CONDITION:
            p->conditionLeft = f.count;
            p->conditionB = (BYTE)f.param;
            break;
        case SIM_FAULT_CANCEL: p->cancelLeft = f.count; break;
        case SIM_FAULT_STATE:
            p->stateLeft = f.count;
            p->stateCode = (BYTE)f.param;
            break;
        case SIM_FAULT_FLASH_REJECT: p->flashReject = TRUE; break;
        }
    }
}

// Counts down what a fault left; answers TRUE while it lasts.
static BOOL sim_Lasts(DWORD *left)
{
    if (*left == 0)
        return FALSE;
    --*left;
    return TRUE;
}

// One step of the device for an 'S' reply: the state by the faults that last,
// then one page image printed when the device is ready.
static void sim_Tick(SimPrinter *p)
{
    sim_StrikeFaults(p);
    const BOOL cover = sim_Lasts(&p->coverLeft);
    const BOOL tray = sim_Lasts(&p->trayLeft);
    const BOOL other = sim_Lasts(&p->stateLeft);
    if (sim_Lasts(&p->warmupLeft))
        p->state = SIM_STATE_WARMUP;
    else if (p->jammed)
        p->state = sim_Lasts(&p->jamLeft) ? SIM_STATE_JAM : SIM_STATE_JAM_CLEARED;
    else if (cover)
        p->state = SIM_STATE_COVER_OPEN;
    else if (tray)
        p->state = SIM_STATE_TRAY_EMPTY;
    else if (other)
        p->state = p->stateCode;
    else
        p->state = SIM_STATE_READY;
    if (!sim_Lasts(&p->conditionLeft))
        p->conditionB = 0;
    p->substate = sim_Lasts(&p->cancelLeft) ? 33 : 0;
    if (p->state != SIM_STATE_READY || p->memory.empty())
        return;
    SimPage &page = p->memory.front();
    SimPage image = page;
    image.copy = ++page.copy;
    image.data.clear();
    image.data = page.data;
    p->printed.push_back(image);
    ++p->printedCounter;
    ++p->pageCount;
    if (page.copy >= page.copies) {
        p->freeMemory += (DWORD)page.data.size();
        p->memory.pop_front();
    }
}

// Builds the reply block of a status type; FALSE for a type the device does not know.
static BOOL sim_StatusBlock(SimPrinter *p, BYTE type, std::vector<BYTE> *block)
{
    switch (type) {
    case 0: {
        sim_Tick(p);
        const BOOL noRoom = sim_Lasts(&p->memoryLeft);
        block->assign(44, 0);
        BYTE *b = block->data();
        b[0] = 'S';
        b[5] = p->conditionA;
        b[7] = noRoom ? 0x10 : 0;
        b[12] = p->state;
        b[13] = p->conditionB;
        b[22] = p->substate;
        b[23] = p->flashResult;
        b[24] = (BYTE)p->printedCounter;
        b[25] = (BYTE)(p->printedCounter >> 8);
        sim_PutU32(b + 32, p->pageCount);
        sim_PutU32(b + 36, noRoom ? 0 : p->freeMemory);
        return TRUE;
    }
    case 2:
        block->assign(16, 0);
        (*block)[0] = 2;
        sim_PutU32(block->data() + 12, p->freeMemory);
        return TRUE;
    case 3: block->assign(20, 0); (*block)[0] = 3; return TRUE;
    case 4: block->assign(258, 0); (*block)[0] = 4; return TRUE;
    case 5: block->assign(44, 0); (*block)[0] = 5; return TRUE;
    case 0x81:
        block->assign(20, 0);
        (*block)[0] = 0x81;
        (*block)[6] = p->jamLocation;
        (*block)[7] = p->trayKind;
        (*block)[8] = p->trayPaper;
        return TRUE;
    }
    return FALSE;
}

// Queues a reply; a request while an earlier reply is still unread is a violation
// (the host would take the old reply for the new one).
static void sim_Reply(SimPrinter *p, BYTE letter, std::vector<BYTE> block)
{
    if (!p->replies.empty())
        sim_Note(p, "'%c' sent while %u reply block(s) were unread", letter, (unsigned)p->replies.size());
    p->replies.push_back(std::move(block));
}

// The page's raster bytes have all come: the page joins the device's memory.
static void sim_EndPage(SimPrinter *p)
{
    SimPage page;
    page.job = p->jobs;
    page.index = p->pagesInJob++;
    page.copy = 0;
    page.copies = p->setup[1] ? p->setup[1] : 1;
    page.width = sim_GetU16(p->setup + 4);
    page.height = sim_GetU16(p->setup + 8);
    page.source = p->setup[14];
    page.paperCode = p->setup[15];
    page.duplexFirst = p->setup[21];
    page.mediaType = p->setup[22];
    page.substituteTray = p->setup[23];
    std::memcpy(page.setup, p->setup, sizeof(page.setup));
    page.data.swap(p->raw);
    page.decoded = FALSE;
    if (p->decoder)
        page.decoded = p->decoder(page.data.data(), (DWORD)page.data.size(), page.width, page.height, &page.bitmap);
    const DWORD size = (DWORD)page.data.size();
    p->freeMemory = size <= p->freeMemory ? p->freeMemory - size : 0;
    p->memory.push_back(std::move(page));
    p->setupValid = FALSE;
}

// The download commit 's': checks the image against its header and checksum.
static void sim_Commit(SimPrinter *p, const BYTE *payload)
{
    const DWORD a = sim_GetU32(payload), length = sim_GetU32(payload + 4);
    BOOL ok = p->rawKind == 0 && p->raw.size() == p->flashHeaderA && p->flashHeaderA >= 1;
    if (a != 0x20400)
        sim_Note(p, "download commit value A %08x", (unsigned)a), ok = FALSE;
    if (ok && length + 1 != p->flashHeaderA)
        sim_Note(p, "download commit length %u, header %u", (unsigned)length, (unsigned)p->flashHeaderA), ok = FALSE;
    if (ok) {
        const BYTE *image = p->raw.data();
        DWORD sum = 0;
        for (DWORD i = 0; i < length; ++i)
            sum += image[i];
        if ((BYTE)sum != image[length])
            ok = FALSE;  // damaged on the way: the device refuses it
        if (length < 14 || std::memcmp(image, "KHD1", 4) != 0 || sim_GetU32(image + 6) != length ||
            sim_GetU32(image + 10) != p->flashHeaderB)
            ok = FALSE;
    }
    if (ok && p->flashReject)
        ok = FALSE, p->flashReject = FALSE;
    if (ok)
        p->firmware.assign(p->raw.begin(), p->raw.end() - 1);
    p->raw.clear();
    p->flashResult = ok ? 1 : 0;
    std::vector<BYTE> block;
    sim_StatusBlock(p, 0, &block);
    p->flashResult = 0;
    sim_Reply(p, 's', block);
}

// Payload sizes by letter, and the fixed payloads the device checks.
struct SimKind {
    BYTE letter;
    WORD n;
    const char *fixed;  // the payload bytes when fixed, else NULL
};
static const SimKind kKinds[] = {
    {'@', 2, "\xA2\x20"}, {'A', 1, "\0"}, {'B', 2, "\xA2\x01"}, {'P', 8, "\1\0\0\0\3\0\0\0"}, {'Q', 24, NULL},
    {'R', 8, NULL},       {'S', 1, "\0"}, {'T', 1, "\0"},       {'U', 1, "\0"},              {'`', 2, NULL},
    {'h', 1, "\0"},       {'i', 4, NULL}, {'j', 3, NULL},       {'p', 12, NULL},             {'s', 10, NULL},
};

// Acts on one whole packet whose framing held.
static void sim_Packet(SimPrinter *p, const BYTE *packet, DWORD total)
{
    const BYTE letter = packet[1], sequence = packet[2];
    const DWORD n = total - 7;
    const BYTE *payload = packet + 6;
    if (packet[total - 1] != (BYTE)[&] {
            DWORD sum = 0;
            for (DWORD i = 0; i + 1 < total; ++i)
                sum += packet[i];
            return sum;
        }()) {
        sim_Note(p, "'%c' packet: bad checksum %02x", letter, packet[total - 1]);
        return;
    }
    if (letter == '@') {
        if (sequence != 0)
            sim_Note(p, "'@' packet carries sequence %u", sequence);
        p->sequenceKnown = TRUE;
    } else if (!p->sequenceKnown) {
        sim_Note(p, "'%c' packet before any open packet", letter);
    } else if (sequence != (BYTE)(p->sequence + 1)) {
        sim_Note(p, "'%c' packet: sequence %u, expected %u", letter, sequence, (BYTE)(p->sequence + 1));
    }
    p->sequence = letter == '@' ? 0 : sequence;
    const SimKind *kind = NULL;
    for (const SimKind &row : kKinds)
        if (row.letter == letter)
            kind = &row;
    if (!kind) {
        sim_Note(p, "unknown packet letter %02x", letter);
        return;
    }
    if (n != kind->n) {
        sim_Note(p, "'%c' packet: payload of %u bytes, expected %u", letter, (unsigned)n, kind->n);
        return;
    }
    if (kind->fixed && std::memcmp(payload, kind->fixed, n) != 0)
        sim_Note(p, "'%c' packet: unexpected payload", letter);
    if (letter == '@') {
        // An open packet restarts the session after an exchange the host may
        // have lost or a device-in-use answer (the host then opens again);
        // otherwise a second open inside a session is the host's fault.
        if (p->sessionOpen && !p->mayReopen)
            sim_Note(p, "'@' packet inside a session");
        p->sessionOpen = TRUE;
        p->mayReopen = FALSE;
    } else if (!p->sessionOpen) {
        sim_Note(p, "'%c' packet outside a session", letter);
    }
    ++p->letterCounts[letter];
    SimPacket logged = {letter, sequence, std::vector<BYTE>(payload, payload + n), 0};
    p->packets.push_back(logged);

    switch (letter) {
    case '@': {
        sim_StrikeFaults(p);
        std::vector<BYTE> block(20, 0);
        block[0] = 'J';
        block[2] = sim_Lasts(&p->busyLeft) ? 1 : 0;
        sim_Reply(p, letter, block);
        // A device in use: the host may go on with the exchange (a status
        // request) or wait and send the open packet again (a job).
        if (block[2])
            p->mayReopen = TRUE;
        break;
    }
    case 'A': p->sessionOpen = FALSE; break;
    case 'S':
        // The host's reset of the job: the pages the device holds are dropped
        // (after a cancel, a cleared jam or a recovery the host sends again
        // what is still to print), and a cleared jam makes the device ready.
        p->memory.clear();
        p->freeMemory = SIM_MEMORY;
        if (p->jammed && p->state == SIM_STATE_JAM_CLEARED) {
            p->jammed = FALSE;
            p->state = SIM_STATE_READY;
        }
        break;
    case 'P': ++p->jobs, p->pagesInJob = 0; break;
    case 'Q':
        std::memcpy(p->setup, payload, sizeof(p->setup));
        p->setupValid = TRUE;
        break;
    case 'R': {
        const DWORD count = sim_GetU32(payload);
        if (!p->setupValid)
            sim_Note(p, "'R' packet without a page setup");
        if (count > p->freeMemory)
            sim_Note(p, "'R' packet of %u bytes with %u free", (unsigned)count, (unsigned)p->freeMemory);
        p->raw.clear();
        p->rawKept = count <= SIM_MEMORY;
        p->rawKind = 'R';
        p->rawExpected = count;
        if (count == 0) {
            p->rawKind = 0;
            sim_EndPage(p);
        }
        break;
    }
    case '`': {
        std::vector<BYTE> block;
        if (payload[1] != 0 || !sim_StatusBlock(p, payload[0], &block))
            sim_Note(p, "status request of type %u", payload[0]);
        else
            sim_Reply(p, letter, block);
        break;
    }
    case 'h': ++p->eepromCommands; break;
    case 'i':
        if (payload[2] != 1)
            sim_Note(p, "'i' packet: count %u", payload[2]);
        else
            p->eeprom[sim_GetU16(payload)] = payload[3];
        break;
    case 'j': {
        const DWORD address = sim_GetU16(payload), count = payload[2];
        if (count == 0 || count > 32) {
            sim_Note(p, "'j' packet: count %u", (unsigned)count);
            break;
        }
        std::vector<BYTE> block(6 + count, 0);
        block[0] = 'E';
        block[1] = sequence;
        block[2] = payload[0];
        block[3] = payload[1];
        block[4] = (BYTE)count;
        for (DWORD i = 0; i < count; ++i)
            block[6 + i] = p->eeprom[(address + i) % SIM_EEPROM_SIZE];
        sim_Reply(p, letter, block);
        break;
    }
    case 'p': {
        if (payload[0] != 0x40 || payload[1] != 0xA2)
            sim_Note(p, "'p' packet: unexpected payload");
        p->flashHeaderA = sim_GetU32(payload + 2);
        p->flashHeaderB = sim_GetU32(payload + 6);
        p->raw.clear();
        p->rawKept = p->flashHeaderA <= SIM_FLASH_MAX + 1;
        if (!p->rawKept)
            sim_Note(p, "'p' packet: image of %u bytes", (unsigned)p->flashHeaderA);
        p->rawKind = 'p';
        p->rawExpected = p->flashHeaderA;
        if (p->rawExpected == 0)
            p->rawKind = 0;
        break;
    }
    case 's': sim_Commit(p, payload); break;
    }
}

// Checks the head of the packet bytes so far: resynchronises on a stray byte
// or a bad complement, and acts on a whole packet.
static void sim_Scan(SimPrinter *p)
{
    std::vector<BYTE> &in = p->incoming;
    while (!in.empty()) {
        if (in[0] != 0x1B) {
            sim_Note(p, "stray byte %02x outside a packet", in[0]);
            in.erase(in.begin());
            continue;
        }
        if (in.size() < 6)
            return;
        if (in[5] != (BYTE)(0xFF - in[1])) {
            sim_Note(p, "'%c' packet: letter complement %02x", in[1], in[5]);
            in.erase(in.begin());
            continue;
        }
        const DWORD total = 7 + sim_GetU16(&in[3]);
        if (in.size() < total)
            return;
        sim_Packet(p, in.data(), total);
        in.erase(in.begin(), in.begin() + total);
    }
}

// Takes bytes the host wrote: packets, and the plain bytes after 'R' and 'p'.
static void sim_Take(SimPrinter *p, const BYTE *bytes, DWORD n)
{
    while (n) {
        if (p->rawExpected) {
            const DWORD k = n < p->rawExpected ? n : p->rawExpected;
            if (p->rawKept)
                p->raw.insert(p->raw.end(), bytes, bytes + k);
            p->packets.back().dataLength += k;
            p->rawExpected -= k;
            bytes += k;
            n -= k;
            if (p->rawExpected == 0) {
                const BYTE kind = p->rawKind;
                p->rawKind = 0;
                if (kind == 'R')
                    sim_EndPage(p);
            }
            continue;
        }
        p->incoming.push_back(*bytes++);
        --n;
        sim_Scan(p);
    }
}

// The write callback: takes the bytes the faults let through.
BOOL WINAPI sim_Write(LPVOID user, LPCVOID data, DWORD length, LPDWORD written)
{
    SimPrinter *p = (SimPrinter *)user;
    std::lock_guard<std::mutex> hold(p->lock);
    const DWORD call = ++p->writeCalls;
    *written = 0;
    const SimFault *fault = sim_ChannelFault(p, sim_IsWriteFault, call);
    if (fault)
        p->mayReopen = TRUE;
    if (fault && fault->kind == SIM_FAULT_WRITE_FAIL)
        return FALSE;
    DWORD take = length;
    if (fault && fault->kind == SIM_FAULT_WRITE_SHORT && fault->param < take)
        take = fault->param;
    std::vector<BYTE> bytes((const BYTE *)data, (const BYTE *)data + take);
    if (fault && fault->kind == SIM_FAULT_WRITE_CORRUPT && fault->param < take)
        bytes[fault->param] ^= 0x01;
    sim_Take(p, bytes.data(), take);
    *written = take;
    return TRUE;
}

// The read callback: one reply block a call, as the faults let it through.
BOOL WINAPI sim_Read(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got)
{
    SimPrinter *p = (SimPrinter *)user;
    std::lock_guard<std::mutex> hold(p->lock);
    const DWORD call = ++p->readCalls;
    *got = 0;
    const SimFault *fault = sim_ChannelFault(p, sim_IsReadFault, call);
    if (fault)
        p->mayReopen = TRUE;
    if (fault && fault->kind == SIM_FAULT_READ_FAIL) {
        if (!p->replies.empty())
            p->replies.pop_front();
        return FALSE;
    }
    if ((fault && fault->kind == SIM_FAULT_READ_EMPTY) || p->replies.empty())
        return TRUE;
    const std::vector<BYTE> &block = p->replies.front();
    DWORD n = block.size() < length ? (DWORD)block.size() : length;
    if (fault && fault->kind == SIM_FAULT_READ_SHORT && fault->param < n)
        n = fault->param;
    std::memcpy(buffer, block.data(), n);
    if (fault && fault->kind == SIM_FAULT_WRONG_REPLY && n)
        ((BYTE *)buffer)[0] = (BYTE)fault->param;
    p->replies.pop_front();
    *got = n;
    return TRUE;
}

// The violations so far.
std::vector<std::string> sim_Violations(SimPrinter *printer)
{
    std::lock_guard<std::mutex> hold(printer->lock);
    return printer->violations;
}

// The kind of a violation: its text with each number (a word of hexadecimal
// digits holding a decimal one) made '#'.
static std::string sim_ViolationKind(const std::string &text)
{
    std::string kind;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        bool decimal = false;
        for (; j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j])); ++j)
            decimal = decimal || std::isdigit(static_cast<unsigned char>(text[j]));
        bool word = j > i && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))) &&
                    (j == text.size() || !std::isalnum(static_cast<unsigned char>(text[j])));
        if (word && decimal) {
            kind += '#';
            i = j;
        } else {
            kind += text[i++];
        }
    }
    return kind;
}

std::vector<std::string> sim_ViolationSummary(const std::vector<std::string> &violations)
{
    struct Kind {
        std::string key;
        size_t first, count;
        bool same;
    };
    std::vector<Kind> kinds;
    for (size_t i = 0; i < violations.size(); ++i) {
        std::string key = sim_ViolationKind(violations[i]);
        Kind *k = nullptr;
        for (Kind &seen : kinds)
            if (seen.key == key)
                k = &seen;
        if (!k) {
            kinds.push_back({key, i, 0, true});
            k = &kinds.back();
        }
        ++k->count;
        k->same = k->same && violations[i] == violations[k->first];
    }
    std::vector<std::string> lines;
    for (const Kind &k : kinds) {
        std::string line = violations[k.first];
        if (k.count > 1 && k.same)
            line += " (" + std::to_string(k.count) + " times)";
        else if (k.count > 1)
            line += " (" + std::to_string(k.count) + " of this kind, the first shown)";
        lines.push_back(line);
    }
    return lines;
}

// One line a received packet: sequence, letter, payload size and bytes, plain bytes after it.
std::string sim_PacketLog(SimPrinter *printer)
{
    std::lock_guard<std::mutex> hold(printer->lock);
    std::string log;
    char text[16];
    for (const SimPacket &packet : printer->packets) {
        snprintf(text, sizeof(text), "%3u %c %2u:", packet.sequence, packet.letter, (unsigned)packet.payload.size());
        log += text;
        for (BYTE b : packet.payload) {
            snprintf(text, sizeof(text), " %02X", b);
            log += text;
        }
        if (packet.dataLength) {
            snprintf(text, sizeof(text), " +%u", (unsigned)packet.dataLength);
            log += text;
        }
        log += '\n';
    }
    return log;
}

// A binary PBM of a decoded page.
BOOL sim_PagePbm(const SimPage &page, std::string *out)
{
    const size_t row = (page.width + 7) / 8;
    if (!page.decoded || page.bitmap.size() != row * page.height)
        return FALSE;
    char head[40];
    snprintf(head, sizeof(head), "P4\n%u %u\n", (unsigned)page.width, (unsigned)page.height);
    out->assign(head);
    out->append((const char *)page.bitmap.data(), page.bitmap.size());
    return TRUE;
}

// Fault kinds by name.
struct SimFaultName {
    const char *name;
    DWORD kind;
};
static const SimFaultName kFaultNames[] = {
    {"write-fail", SIM_FAULT_WRITE_FAIL}, {"write-short", SIM_FAULT_WRITE_SHORT},
    {"write-corrupt", SIM_FAULT_WRITE_CORRUPT}, {"read-fail", SIM_FAULT_READ_FAIL},
    {"read-empty", SIM_FAULT_READ_EMPTY}, {"read-short", SIM_FAULT_READ_SHORT},
    {"wrong-reply", SIM_FAULT_WRONG_REPLY}, {"warmup", SIM_FAULT_WARMUP},
    {"jam", SIM_FAULT_JAM}, {"tray-empty", SIM_FAULT_TRAY_EMPTY},
    {"cover-open", SIM_FAULT_COVER_OPEN}, {"no-memory", SIM_FAULT_NO_MEMORY},
    {"busy", SIM_FAULT_BUSY}, {"condition", SIM_FAULT_CONDITION},
    {"cancel", SIM_FAULT_CANCEL}, {"flash-reject", SIM_FAULT_FLASH_REJECT},
    {"state", SIM_FAULT_STATE},
};

// Adds the faults of a script, one a line.
BOOL sim_AddFaultsFromText(SimPrinter *printer, const std::string &text, std::string *error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        SimFault fault = {0, 0, 1, 0, 0};
        for (const SimFaultName &row : kFaultNames)
            if (word == row.name)
                fault.kind = row.kind;
        if (!fault.kind) {
            *error = "line " + std::to_string(number) + ": unknown fault \"" + word + "\"";
            return FALSE;
        }
        while (words >> word) {
            const size_t eq = word.find('=');
            const std::string key = word.substr(0, eq);
            char *end = NULL;
            const unsigned long value = eq == std::string::npos ? 0 : strtoul(word.c_str() + eq + 1, &end, 0);
            DWORD *field = key == "at" ? &fault.at
                           : key == "count" ? &fault.count
                           : key == "param" ? &fault.param
                           : key == "param2" ? &fault.param2
                                             : NULL;
            if (!field || eq == std::string::npos || end == word.c_str() + eq + 1 || *end || value > 0xFFFFFFFFul) {
                *error = "line " + std::to_string(number) + ": bad word \"" + word + "\"";
                return FALSE;
            }
            *field = (DWORD)value;
        }
        sim_AddFault(printer, fault);
    }
    return TRUE;
}
