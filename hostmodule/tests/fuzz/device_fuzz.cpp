// Fuzz target of the device's replies: status blocks of every type and EEPROM
// replies of any length and content, through the packet exchange with a device
// whose replies are the fuzz input (see scripted_device_testing.h). Byte 0 picks up to
// three requests (the first by its low five bits), byte 1 the EEPROM address
// and byte 2 the EEPROM byte count; the rest is the reply script.
#include "scripted_device_testing.h"

#include "dev.h"
#include "hst.h"
#include "pjl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const DWORD kTypes[8] = {DEV_STATUS_S, DEV_STATUS_J, 2, 3, 4, 5, DEV_STATUS_X81, DEV_STATUS_S};

// One request: a status block, an EEPROM read, an EEPROM write or the EEPROM command.
void Request(HostContext *context, unsigned what, unsigned type, BYTE address, BYTE count)
{
    switch (what & 3) {
    case 0: dev_RequestStatus(context, kTypes[type & 7]); break;
    case 1: {
        // The caller's buffer of count bytes, a guard behind it.
        std::vector<BYTE> buffer(count + 1, 0xA5);
        context->cmdBuffer = buffer.data();
        context->cmdValue = 0xFFF0u + address;
        context->cmdCount = count;
        dev_EepromRead(context);
        if (buffer[count] != 0xA5)
            std::abort();  // read past the caller's count
        context->cmdBuffer = nullptr;
        break;
    }
    case 2: {
        std::vector<BYTE> buffer(count, address);
        context->cmdBuffer = buffer.data();
        context->cmdValue = address;
        context->cmdCount = count;
        dev_EepromWrite(context);
        context->cmdBuffer = nullptr;
        break;
    }
    default: dev_EepromCommand(context); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 1 << 15)
        return 0;
    scripted::UseRoot();
    scripted::Device device;
    const BYTE plan = data[0];
    const BYTE address = data[1];
    const BYTE count = data[2];
    device.data = data + 3;
    device.size = size - 3;
    HostContext *context = hst_NewContext(&device, scripted::Write, scripted::Read);
    if (!context)
        std::abort();
    Request(context, plan & 3, plan >> 2, address, count);
    for (unsigned i = 0; i < 2 && device.size; ++i)
        Request(context, plan >> (5 + i), plan + i + 1, address, count);
    // Whatever came back, the kept blocks stay readable as status.
    BYTE sink[256];
    while (pjl_TakeReply(context, sink, sizeof(sink)))
        ;
    if (!hst_FreeContext(context))
        std::abort();
    return 0;
}

// Seeds: the replies a printer gives, in order, for each kind of request.
extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    using scripted::PutReply;
    using scripted::Reply;
    const std::vector<BYTE> open = Reply('J', HST_JBLOCK_SIZE);
    struct Seed {
        const char *name;
        BYTE plan, address, count;
        std::vector<std::vector<BYTE>> replies;
    };
    const Seed kSeeds[] = {
        {"status_s", 0, 0, 0, {open, Reply('S', HST_SBLOCK_SIZE, {{DEV_S_STATE, 2}, {DEV_S_PRINTED, 1}})}},
        {"status_s_cancel", 0, 0, 0, {open, Reply('S', HST_SBLOCK_SIZE, {{DEV_S_SUBSTATE, DEV_S_SUBSTATE_CANCEL}})}},
        {"status_j", 1 << 2, 0, 0, {open}},
        {"status_type2", 2 << 2, 0, 0, {open, Reply(2, HST_TYPE2_SIZE, {{DEV_T2_LARGEST_FREE, 0x40}})}},
        {"status_x81", 6 << 2, 0, 0, {open, Reply(0x81, HST_X81_SIZE, {{DEV_X81_JAM, 1}, {DEV_X81_PAPER, 9}})}},
        {"status_short", 0, 0, 0, {open, Reply('S', 9)}},
        {"eeprom_read_40",
         1,
         0x10,
         40,
         {open, Reply('E', DEV_EEPROM_REPLY_HEAD + 32, {{6, 0x11}}), Reply('E', DEV_EEPROM_REPLY_HEAD + 8)}},
        {"eeprom_read_short_reply", 1, 0, 8, {open, Reply('E', DEV_EEPROM_REPLY_HEAD + 3)}},
        {"eeprom_write_command", 2 | 3 << 2, 1, 4, {open, open}},
        {"open_in_use", 1, 0, 4, {Reply('J', HST_JBLOCK_SIZE, {{DEV_J_IN_USE, 1}})}},
    };
    for (const Seed &seed : kSeeds) {
        std::vector<BYTE> bytes = {seed.plan, seed.address, seed.count};
        for (const std::vector<BYTE> &reply : seed.replies)
            PutReply(bytes, reply);
        if (!scripted::WriteSeed(dir, seed.name, bytes))
            return 0;
    }
    return 1;
}
