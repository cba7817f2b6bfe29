// Fuzz target of the firmware download: images of any length and content
// through PYX_StartFlash, PYX_WriteFlash and PYX_EndFlash, with a device whose
// replies are the fuzz input (see scripted_device_testing.h). Byte 0: flash mode (bit
// 0), whether the image gets a header that holds (bit 1: "KHD1" and its own
// length), a second download (bit 2); bytes 1-2: the image length; then the
// image and the reply script.
#include "scripted_device_testing.h"

#include "dev.h"
#include "hst.h"
#include "pyx.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 1 << 16)
        return 0;
    scripted::UseRoot();
    const BYTE pick = data[0];
    DWORD length = static_cast<DWORD>(data[1]) | static_cast<DWORD>(data[2]) << 8;
    if (length > size - 3)
        length = static_cast<DWORD>(size - 3);
    std::vector<BYTE> image(data + 3, data + 3 + length);
    if ((pick & 2) && length >= DEV_FLASH_HEAD) {
        std::memcpy(image.data(), DEV_FLASH_MAGIC, 4);
        for (int i = 0; i < 4; ++i)
            image[DEV_FLASH_LENGTH_AT + i] = static_cast<BYTE>(length >> (8 * i));
    }
    scripted::Device device;
    device.data = data + 3 + length;
    device.size = size - 3 - length;
    HostContext *context = hst_NewContext(&device, scripted::Write, scripted::Read);
    if (!context)
        std::abort();
    HANDLE handle = static_cast<HANDLE>(context);
    const BOOL started = PYX_StartFlash(handle, pick & 1);
    if (!started)
        std::abort();  // nothing is under way on a new handle
    for (int i = 0; i < ((pick & 4) ? 2 : 1); ++i) {
        const size_t before = device.written.size();
        const BOOL written = PYX_WriteFlash(handle, image.empty() ? nullptr : image.data(), length, 0);
        // A download that succeeded sent the image whole after its header packet.
        if (written && (device.written.size() < before + length ||
                        std::search(device.written.begin() + before, device.written.end(), image.begin(),
                                    image.end()) == device.written.end()))
            std::abort();
    }
    if (!PYX_EndFlash(handle) || PYX_EndFlash(handle))
        std::abort();
    if (__atomic_load_n(&context->deviceClaims, __ATOMIC_ACQUIRE) != 0)
        std::abort();  // the download gave the device back
    if (!hst_FreeContext(context))
        std::abort();
    return 0;
}

// Seeds: a download the printer accepts in each mode, one it refuses, one with
// a device in use, and an image without its header.
extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    using scripted::PutReply;
    using scripted::Reply;
    const std::vector<BYTE> open = Reply('J', HST_JBLOCK_SIZE);
    const std::vector<BYTE> status = Reply('S', HST_SBLOCK_SIZE);
    const std::vector<BYTE> verdict = Reply('S', HST_SBLOCK_SIZE, {{DEV_S_FLASH_RESULT, 1}});
    struct Seed {
        const char *name;
        BYTE pick;
        DWORD length;
        std::vector<std::vector<BYTE>> replies;
    };
    const Seed kSeeds[] = {
        {"accepted_mode1", 2, 300, {open, status, verdict}},
        {"accepted_mode2_twice", 2 | 1 | 4, 260, {open, status, verdict, open, status, verdict}},
        {"refused_by_device", 2, 256, {open, status, status}},
        {"device_in_use", 2, 256, {Reply('J', HST_JBLOCK_SIZE, {{DEV_J_IN_USE, 1}})}},
        {"no_header", 0, 256, {open, status, verdict}},
        {"short_image", 2, 100, {open, status, verdict}},
    };
    for (const Seed &seed : kSeeds) {
        std::vector<BYTE> bytes = {seed.pick, static_cast<BYTE>(seed.length), static_cast<BYTE>(seed.length >> 8)};
        for (DWORD i = 0; i < seed.length; ++i)
            bytes.push_back(static_cast<BYTE>(i * 13 + 5));
        for (const std::vector<BYTE> &reply : seed.replies)
            PutReply(bytes, reply);
        if (!scripted::WriteSeed(dir, seed.name, bytes))
            return 0;
    }
    return 1;
}
