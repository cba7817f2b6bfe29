// Shared by the host module's fuzz targets of device replies: a device whose
// replies are the fuzz input. Each read of the module takes the next reply
// record: control byte, length (2 bytes, cut to what is left), bytes. Bit 0 of
// the control byte fails the read, bit 1 has the device claim more bytes than
// the buffer holds; a reply longer than the read's buffer gives the rest to the
// next read. Once the script ends every read delivers nothing. Writes are all
// taken and kept.
#pragma once

#include "hst.h"
#include "plt/clock.h"
#include "root_fixture.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace scripted {

struct Device {
    const uint8_t *data = nullptr;
    size_t size = 0;
    std::vector<BYTE> pending;  // the rest of a reply longer than a read
    size_t reads = 0;
    std::vector<BYTE> written;
};

inline DWORD Take(Device *d, unsigned n)
{
    DWORD v = 0;
    for (unsigned i = 0; i < n && d->size; ++i, ++d->data, --d->size)
        v |= (DWORD)*d->data << (8 * i);
    return v;
}

inline BOOL WINAPI Write(LPVOID user, LPCVOID data, DWORD length, LPDWORD written)
{
    Device *d = static_cast<Device *>(user);
    // Kept only up to a bound: a firmware image need not be held whole.
    if (d->written.size() < (1u << 16))
        d->written.insert(d->written.end(), static_cast<const BYTE *>(data), static_cast<const BYTE *>(data) + length);
    *written = length;
    return TRUE;
}

inline BOOL WINAPI Read(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got)
{
    Device *d = static_cast<Device *>(user);
    *got = 0;
    ++d->reads;
    BYTE control = 0;
    if (d->pending.empty()) {
        if (!d->size)
            return TRUE;
        control = static_cast<BYTE>(Take(d, 1));
        DWORD n = Take(d, 2) % 1024;
        if (n > d->size)
            n = static_cast<DWORD>(d->size);
        d->pending.assign(d->data, d->data + n);
        d->data += n;
        d->size -= n;
        if (control & 1) {
            d->pending.clear();
            return FALSE;
        }
    }
    DWORD n = d->pending.size() < length ? static_cast<DWORD>(d->pending.size()) : length;
    if (n)
        std::memcpy(buffer, d->pending.data(), n);
    d->pending.erase(d->pending.begin(), d->pending.begin() + n);
    *got = (control & 2) ? length + 7 : n;
    return TRUE;
}

// The process's system root on the virtual clock, made at the first call.
inline void UseRoot()
{
    static std::string root;
    if (!root.empty())
        return;
    root = brtest::MakeFreshRoot();
    plt_UseVirtualClock(0);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
}

// Appends one reply record.
inline void PutReply(std::vector<BYTE> &out, const std::vector<BYTE> &reply, BYTE control = 0)
{
    out.push_back(control);
    out.push_back(static_cast<BYTE>(reply.size()));
    out.push_back(static_cast<BYTE>(reply.size() >> 8));
    out.insert(out.end(), reply.begin(), reply.end());
}

// A reply of the device: its letter and zeros to length bytes, then the given bytes at their places.
inline std::vector<BYTE> Reply(BYTE letter, size_t length, std::vector<std::pair<size_t, BYTE>> bytes = {})
{
    std::vector<BYTE> reply(length, 0);
    reply[0] = letter;
    for (auto [at, value] : bytes)
        reply[at] = value;
    return reply;
}

inline bool WriteSeed(const char *dir, const char *name, const std::vector<BYTE> &bytes)
{
    std::string path = std::string(dir) + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace scripted
