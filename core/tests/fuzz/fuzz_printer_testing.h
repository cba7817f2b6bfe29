// Shared by the core's fuzz targets that read stored or incoming settings: one
// system root per process with the settings-access and job-attribute libraries
// installed, a test model written by the model builder, a printer on it and the
// open model session, with default document and device settings. Made at the
// first input and removed when the process ends.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "../cst_testing.h"
#include "ddd_session.h"
#include "driver_install.h"
#include "itm.h"
#include "itm_behav.h"
#include "mbd.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "sto.h"
#include "sto_margin.h"
#include "sto_stamp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fuzzprinter {

inline const char16_t kPrinterName[] = u"Fuzz P1";
// The model's machine-level and per-user base paths (header fields 30 and 33),
// as the storage tests use.
inline const char *kMachineBase = "Software\\Brenna\\Machine\\";
inline const char *kUserBase = "Software\\Brenna\\Users\\";

// A module handle the system does not know, so that the module paths take the
// driver directory from the path given, as for the tests.
inline const HMODULE kModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x10));

struct Printer {
    std::string root;
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    DocumentSettings defaults;
    DeviceSettings device;
};

// The test model of the constraint tests with its base paths.
inline MbdModel FuzzModel()
{
    MbdModel m = csttest::TestModel();
    mbd_SetString(m.main, 30, mbd_Text(kMachineBase));
    mbd_SetString(m.main, 33, mbd_Text(kUserBase));
    return m;
}

// The file name the module paths give the resource module in the driver directory.
inline std::string ResourceFileName()
{
    WCHAR resources[MAX_PATH + 1];
    if (itm_CopyResourceModulePath(resources, MAX_PATH + 1) != 1)
        std::abort();
    std::u16string path = resources;
    std::string name;
    for (char16_t c : path.substr(path.rfind(u'\\') + 1))
        name.push_back(static_cast<char>(c));
    return name;
}

inline Printer *&Current()
{
    static Printer *printer = nullptr;
    return printer;
}

inline void RemovePrinter()
{
    Printer *p = Current();
    if (!p)
        return;
    if (p->session)
        ddd_CloseSession(p->session);
    if (p->printer)
        ClosePrinter(p->printer);
    std::error_code ec;
    std::filesystem::remove_all(p->root, ec);
    delete p;
    Current() = nullptr;
}

inline void RestoreStore(Printer &p);

// The process's printer, made at the first call; aborts when it cannot be made.
inline Printer &Get()
{
    if (Printer *p = Current())
        return *p;
    Printer *p = new Printer();
    Current() = p;
    p->root = brtest::MakeFreshRoot();
    std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
    itm_InitModulePaths(kModule, module.c_str());
    std::string error;
    if (!brtest::InstallDriverFile("brennamod.dll") || !brtest::InstallDriverFile("brjobatr.dll") ||
        !itm_LoadSettingsLibrary(kModule) ||
        !mbd_WriteFiles(FuzzModel(), brtest::DriverDirectoryHostPath() + "/model.ddd", &error) || !plt_InitSpooler() ||
        !plt_AddTestPrinter(kPrinterName, u"Brenna Fuzz", u"model.ddd"))
        std::abort();
    // The resource module, under the name the module paths give it, for the built-in stamp texts.
    if (!brtest::InstallDriverFile("brennares.zrs", ResourceFileName()))
        std::abort();
    std::u16string name = kPrinterName;
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &p->printer, &access))
        std::abort();
    p->session = ddd_OpenSession(p->printer);
    if (!p->session)
        std::abort();
    std::memset(&p->defaults, 0, sizeof(p->defaults));
    std::memset(&p->device, 0, sizeof(p->device));
    if (itm_BuildDefaultSettings(p->session, &p->defaults, &p->device, kPrinterName) != 1)
        std::abort();
    std::atexit(RemovePrinter);
    RestoreStore(*p);  // the first call takes the snapshot
    return *p;
}

// Reads a little-endian number of n bytes from the input, advancing it; 0 past its end.
inline DWORD Take(const uint8_t *&data, size_t &size, unsigned n)
{
    DWORD v = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (size) {
            v |= (DWORD)*data << (8 * i);
            ++data;
            --size;
        }
    }
    return v;
}

// ---- stored values from the input ----
//
// A store script is a run of values, each: name byte, type byte, length (2
// bytes, cut to what is left), bytes. The name byte picks a row of the
// target's name table (low bits) and a number (the rest): for a numbered row
// the number is appended to its name (0 names its size value), as the chunked
// printer data and numbered keys are stored. A row lives in printer data or
// under the printer's per-user key (in a sub-key when it names one).

struct StoreName {
    bool user;                 // per-user key, else printer data
    const char16_t *subKey;    // per-user sub-key or null ("%u" is the number)
    const char16_t *name;      // value name ("%u" is the number)
    const char16_t *sizeName;  // name of number 0 for a numbered row, or null
};

inline std::u16string Numbered(const char16_t *pattern, DWORD number)
{
    std::u16string out;
    for (const char16_t *c = pattern; *c; ++c) {
        if (c[0] == u'%' && c[1] == u'u') {
            for (char ch : std::to_string(number))
                out.push_back(static_cast<char16_t>(ch));
            ++c;
        } else if (c[0] == u'%' && c[1] == u'2') {  // "%2u": two digits
            char digits[16];
            std::snprintf(digits, sizeof(digits), "%02u", static_cast<unsigned>(number));
            for (const char *d = digits; *d; ++d)
                out.push_back((char16_t)*d);
            c += 2;
        } else {
            out.push_back(*c);
        }
    }
    return out;
}

// Stores the script's values (at most 24: each rewrites a whole store in the
// stand-in); the rows table has count entries (a power of two).
inline void StoreValues(Printer &p, const StoreName *rows, unsigned count, const uint8_t *&data, size_t &size)
{
    static const DWORD kTypes[4] = {REG_BINARY, REG_DWORD, REG_SZ, REG_MULTI_SZ};
    for (int values = 0; values < 24 && size >= 4; ++values) {
        const BYTE pick = static_cast<BYTE>(Take(data, size, 1));
        const DWORD type = kTypes[Take(data, size, 1) & 3];
        DWORD length = Take(data, size, 2);
        if (length > size)
            length = static_cast<DWORD>(size);
        const StoreName &row = rows[pick % count];
        const DWORD number = pick / count;
        std::u16string name = row.sizeName && number == 0 ? std::u16string(row.sizeName) : Numbered(row.name, number);
        if (row.user) {
            std::u16string subKey = row.subKey ? Numbered(row.subKey, number) : u"";
            sto_SetUserValue(p.printer, p.session, length ? data : nullptr, length, type,
                             row.subKey ? subKey.c_str() : nullptr, name.c_str());
        } else {
            SetPrinterDataW(p.printer, name.data(), type, const_cast<LPBYTE>(data), length);
        }
        data += length;
        size -= length;
    }
}

// The files of the stand-in's registry and spooler stores (locks left out).
inline std::map<std::string, std::string> StoreFiles(const Printer &p)
{
    std::map<std::string, std::string> files;
    for (const char *area : {"/registry", "/printers"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(p.root + area, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!it->is_regular_file() || name.empty() || name[0] == '.' || name.find(".lock") != std::string::npos)
                continue;
            std::string bytes;
            plt_ReadFile(it->path().string(), bytes);
            files[it->path().string()] = bytes;
        }
    }
    return files;
}

// Puts the registry and printer data back as they were once the printer was
// made, by restoring the store files (the stand-in reads them at every call):
// far cheaper than deleting values one by one, each of which rewrites a store.
inline void RestoreStore(Printer &p)
{
    static std::map<std::string, std::string> snapshot;
    if (snapshot.empty()) {
        // The state a printer in use has: its identity, the built-in stamps
        // and the margin key, so that no input spends its time making them.
        BYTE id[STO_PRNID_BYTES];
        HKEY key = nullptr;
        if (!sto_GetPrnIdForWrite(p.printer, id) || sto_OpenStampKey(&key, p.printer, p.session) != STAMP_OK)
            std::abort();
        RegCloseKey(key);
        if (sto_OpenUserMarginKey(p.printer, p.session, nullptr, &key, nullptr) == MARGIN_OK)
            RegCloseKey(key);
        snapshot = StoreFiles(p);
        return;
    }
    for (const auto &[path, bytes] : StoreFiles(p)) {
        auto kept = snapshot.find(path);
        if (kept == snapshot.end())
            std::filesystem::remove(path);
        else if (kept->second != bytes)
            plt_WriteFileAtomic(path, kept->second);
    }
    for (const auto &[path, bytes] : snapshot)
        if (!std::filesystem::exists(path))
            plt_WriteFileAtomic(path, bytes);
}

// Appends one value of a store script.
inline void PutValue(std::vector<BYTE> &out, BYTE pick, BYTE typeIndex, const void *bytes, DWORD length)
{
    out.push_back(pick);
    out.push_back(typeIndex);
    out.push_back(static_cast<BYTE>(length));
    out.push_back(static_cast<BYTE>(length >> 8));
    out.insert(out.end(), static_cast<const BYTE *>(bytes), static_cast<const BYTE *>(bytes) + length);
}

// Appends a block as chunked printer data: its size value (row, number 0, a DWORD)
// and chunks of at most 768 bytes numbered from 1.
inline void PutChunked(std::vector<BYTE> &out, BYTE row, unsigned rowCount, const void *bytes, DWORD length)
{
    DWORD sizeValue = length;
    PutValue(out, row, 1, &sizeValue, 4);
    for (DWORD at = 0, number = 1; at < length; at += STO_CHUNK_BYTES, ++number) {
        DWORD n = length - at < STO_CHUNK_BYTES ? length - at : STO_CHUNK_BYTES;
        PutValue(out, static_cast<BYTE>(row + number * rowCount), 0, static_cast<const BYTE *>(bytes) + at, n);
    }
}

// Appends to a store script the values rows first to last (of a table of count
// rows) hold now, with numbers 0 to 15: the seeds are what the store wrote.
inline void PutStoredRows(Printer &p, const StoreName *rows, unsigned count, unsigned first, unsigned last,
                          std::vector<BYTE> &out)
{
    for (unsigned row = first; row <= last; ++row) {
        const StoreName &r = rows[row];
        const bool numbered = std::u16string(r.name).find(u'%') != std::u16string::npos ||
                              (r.subKey && std::u16string(r.subKey).find(u'%') != std::u16string::npos);
        for (unsigned number = 0; number < 16 && (numbered || number == 0); ++number) {
            std::u16string name = r.sizeName && number == 0 ? std::u16string(r.sizeName) : Numbered(r.name, number);
            std::vector<BYTE> value(1 << 14);
            DWORD type = 0, read = static_cast<DWORD>(value.size());
            if (r.user) {
                std::u16string subKey = r.subKey ? Numbered(r.subKey, number) : u"";
                WCHAR path[STO_USER_PATH_CHARS];
                BYTE id[STO_PRNID_BYTES];
                LPWSTR base = sto_GetUserBasePath(p.session);
                HKEY key = nullptr;
                bool ok = base && sto_ReadPrnId(p.printer, id) &&
                          sto_BuildUserKeyPath(base, id, subKey.c_str(), path, STO_USER_PATH_CHARS) &&
                          RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS;
                if (base)
                    GlobalFree(base);
                if (!ok)
                    continue;
                ok = RegQueryValueExW(key, name.c_str(), nullptr, &type, value.data(), &read) == ERROR_SUCCESS;
                RegCloseKey(key);
                if (!ok)
                    continue;
            } else if (GetPrinterDataW(p.printer, name.data(), &type, value.data(), read, &read) != ERROR_SUCCESS) {
                continue;
            }
            const BYTE typeIndex = type == REG_DWORD ? 1 : type == REG_SZ ? 2 : type == REG_MULTI_SZ ? 3 : 0;
            PutValue(out, static_cast<BYTE>(row + count * number), typeIndex, value.data(), read);
        }
    }
}

// Appends a little-endian number of n bytes.
inline void Put(std::vector<BYTE> &out, DWORD value, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

inline void PutBytes(std::vector<BYTE> &out, const void *bytes, size_t n)
{
    if (!n)
        return;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, bytes, n);
}

// Writes one seed file; false when it cannot be written.
inline bool WriteSeed(const char *dir, const char *name, const std::vector<BYTE> &bytes)
{
    std::string path = std::string(dir) + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace fuzzprinter
