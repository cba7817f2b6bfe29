// The device steps after a job: an EEPROM write read back and a firmware
// download through the module's exports, each call's answer and what the
// simulated printer holds afterwards written as lines.
#include "sim_port.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A number of 0 .. 0xFFFFFFFF, decimal or 0x hex, the whole text; FALSE otherwise.
BOOL ReadNumber(const std::string &text, DWORD *value)
{
    // Ten characters hold the longest values wanted, "4294967295" and "0xFFFFFFFF", and keep
    // strtoull far from overflow. Signs are refused here because strtoull would accept "-1" and
    // wrap it to a huge value.
    if (text.empty() || text.size() > 10 || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return FALSE;
    char *end = nullptr;
    unsigned long long n = std::strtoull(text.c_str(), &end, 0);
    // A nonzero *end means trailing text, as in "12x", or no number at all, since end then stays
    // at the start.
    if (!end || *end || n > 0xFFFFFFFFull)
        return FALSE;
    *value = static_cast<DWORD>(n);
    return TRUE;
}

// Bytes as hex pairs, a space between.
std::string Hex(const BYTE *bytes, DWORD count)
{
    std::string text;
    // Holds a space, two digits and the closing NUL.
    char pair[4];
    for (DWORD i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), i ? " %02x" : "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// "NAME: TRUE" or "NAME: FALSE", and failed set for FALSE.
std::string Answer(const std::string &name, BOOL ok, BOOL *failed)
{
    // The flag is set but not cleared here, so a later success can't hide an earlier failure; the
    // caller starts it at FALSE.
    if (!ok)
        *failed = TRUE;
    return name + (ok ? ": TRUE\n" : ": FALSE\n");
}

}  // namespace

std::string sim_FirmwareImage(DWORD length, DWORD value)
{
    // The header ends with the four bytes at offset 10, so shorter lengths are raised to 14.
    std::string image(length < 14 ? 14 : length, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13 + 5);
    // The header overwrites the pattern, so it must come after it; sim_Commit refuses an image
    // whose mark, length or value doesn't match.
    std::memcpy(&image[0], "KHD1", 4);
    for (int i = 0; i < 4; ++i) {
        // Low byte first: a size of 4096 (0x1000) is stored as 00 10 00 00.
        image[6 + i] = static_cast<char>(image.size() >> (8 * i));
        image[10 + i] = static_cast<char>(value >> (8 * i));
    }
    return image;
}

BOOL sim_ParseEepromStep(const std::string &text, SimDeviceSteps *steps, std::string *error)
{
    size_t colon = text.find(':');
    DWORD address = 0, count = 0;
    // The missing colon is tested first, because npos + 1 wraps to 0 and the whole text would be
    // read as the count.
    if (colon == std::string::npos || !ReadNumber(text.substr(0, colon), &address) ||
        !ReadNumber(text.substr(colon + 1), &count) || address > 0xFFFF || count < 1 || count > SIM_EEPROM_STEP_MAX) {
        *error = "the EEPROM step takes ADDRESS:COUNT, an address of 0 to 0xFFFF and 1 to " +
                 std::to_string(SIM_EEPROM_STEP_MAX) + " bytes, not '" + text + "'";
        return FALSE;
    }
    // Stored only after every check, so a refused text leaves the steps as they were.
    steps->eeprom = TRUE;
    steps->eepromAddress = address;
    steps->eepromCount = count;
    return TRUE;
}

std::string sim_RunDeviceSteps(const SimModuleExports &module, HANDLE handle, SimPrinter *printer,
                               const SimDeviceSteps &steps, BOOL *failed)
{
    std::string lines;
    char name[64];
    if (steps.eeprom) {
        const DWORD address = steps.eepromAddress, count = steps.eepromCount;
        BYTE written[SIM_EEPROM_STEP_MAX], back[SIM_EEPROM_STEP_MAX];
        // The step 29 is odd, so up to 256 bytes all differ (7, 36, 65, ...) and a shifted or
        // swapped byte shows.
        for (DWORD i = 0; i < count; ++i)
            written[i] = static_cast<BYTE>(i * 29 + 7);
        // Gives the line below defined bytes to print even when the read delivers nothing.
        std::memset(back, 0, sizeof(back));
        std::snprintf(name, sizeof(name), "eeprom write 0x%04x %u", (unsigned)address, (unsigned)count);
        lines += Answer(name, module.eeprom(handle, 1, written, address, count), failed);
        std::snprintf(name, sizeof(name), "eeprom read 0x%04x %u", (unsigned)address, (unsigned)count);
        BOOL read = module.eeprom(handle, 2, back, address, count);
        lines += Answer(name, read, failed);
        lines += "eeprom read back: " + Hex(back, count) + "\n";
        // Compared only after a successful read; a failed one has already set failed.
        if (read && std::memcmp(back, written, count) != 0) {
            lines += "eeprom read back differs from what was written\n";
            *failed = TRUE;
        }
        BYTE held[SIM_EEPROM_STEP_MAX];
        {
            // The printer's callbacks take this same non-recursive mutex, so no module call
            // belongs inside this scope.
            std::lock_guard<std::mutex> hold(printer->lock);
            // Addresses wrap as in the printer's 'j' replies: with 32 bytes from 0xFFF0, byte 16
            // is taken from cell 0.
            for (DWORD i = 0; i < count; ++i)
                held[i] = printer->eeprom[(address + i) % SIM_EEPROM_SIZE];
        }
        lines += "printer eeprom: " + Hex(held, count) + "\n";
        // Looks at the device itself, so a write and read that agree only with each other still
        // fail.
        if (std::memcmp(held, written, count) != 0) {
            lines += "the printer's EEPROM differs from what was written\n";
            *failed = TRUE;
        }
    }
    if (!steps.firmware.empty()) {
        const std::string &image = steps.firmware;
        lines += Answer("flash start mode 0", module.startFlash(handle, 0), failed);
        std::snprintf(name, sizeof(name), "flash write %u bytes", (unsigned)image.size());
        lines += Answer(name,
                        module.writeFlash(handle, reinterpret_cast<const BYTE *>(image.data()),
                                          static_cast<DWORD>(image.size()), 0),
                        failed);
        // Called even when the start or the write answered FALSE, so the lines show all three
        // answers.
        lines += Answer("flash end", module.endFlash(handle), failed);
        BOOL same;
        size_t size;
        {
            std::lock_guard<std::mutex> hold(printer->lock);
            size = printer->firmware.size();
            // Equal sizes are required before memcmp, which keeps it inside both buffers. A
            // refused download leaves the previously accepted image in firmware, so the size
            // reported may belong to that one.
            same = size == image.size() && std::memcmp(printer->firmware.data(), image.data(), size) == 0;
        }
        lines +=
            "printer firmware: " + std::to_string(size) + " bytes, " + (same ? "the image" : "NOT the image") + "\n";
        if (!same)
            *failed = TRUE;
    }
    return lines;
}
