// Fuzz target of the administrator policy file: the INI reader (section names,
// sections, keys, strings and numbers at several buffer sizes) and the policy
// loader with its lookups and its laying of values over the settings.
// Byte 0 picks the model name and the buffer size; the rest is the file.
#include "fuzz_printer_testing.h"

#include "dmv_policy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char16_t kPath[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\model.cfg";
// Names as printers carry them: spaces, '/' and '-' become '_' in the section name.
const char16_t *const kModels[4] = {u"Brenna Test 1", u"Brenna-Test/2", u"default", u""};
const DWORD kRooms[4] = {1, 2, 16, 4096};

// Reads into a buffer of room characters with a guard behind it; the answer never
// counts more than the buffer holds and the text stays terminated.
DWORD ReadInto(std::vector<WCHAR> &buffer, DWORD room)
{
    buffer.assign(room + 1, 0xBEEF);
    return room;
}

void CheckRead(const std::vector<WCHAR> &buffer, DWORD room, DWORD n)
{
    if (n >= room)
        std::abort();  // more counted than the buffer holds
    if (buffer[room] != 0xBEEF)
        std::abort();  // written past the buffer
}

void ReadProfile(DWORD room)
{
    LPCWSTR file = kPath;
    std::vector<WCHAR> names;
    DWORD n = GetPrivateProfileSectionNamesW(names.data(), ReadInto(names, room), file);
    CheckRead(names, room, n);
    // Each section (of a full read), its keys and each key's value and number.
    std::vector<WCHAR> all(1 << 15, 0);
    n = GetPrivateProfileSectionNamesW(all.data(), static_cast<DWORD>(all.size()), file);
    if (n >= all.size())
        std::abort();
    int sections = 0;
    for (const WCHAR *s = all.data(); *s && sections < 8; s += lstrlenW(s) + 1, ++sections) {
        std::vector<WCHAR> body;
        CheckRead(body, room, GetPrivateProfileSectionW(s, body.data(), ReadInto(body, room), file));
        std::vector<WCHAR> keys(1 << 14, 0);
        DWORD k = GetPrivateProfileStringW(s, nullptr, TEXT(""), keys.data(), static_cast<DWORD>(keys.size()), file);
        if (k >= keys.size())
            std::abort();
        int count = 0;
        for (const WCHAR *key = keys.data(); *key && count < 16; key += lstrlenW(key) + 1, ++count) {
            std::vector<WCHAR> value;
            CheckRead(value, room,
                      GetPrivateProfileStringW(s, key, TEXT("none"), value.data(), ReadInto(value, room), file));
            GetPrivateProfileIntW(s, key, -7, file);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    fuzzprinter::Printer &p = fuzzprinter::Get();
    const BYTE pick = static_cast<BYTE>(fuzzprinter::Take(data, size, 1));
    if (!brtest::WriteDriverFile("model.cfg", std::string(reinterpret_cast<const char *>(data), size)))
        std::abort();
    ReadProfile(kRooms[(pick >> 2) & 3]);

    WORD outcome = 0;
    AdminPolicy *policy = dmv_LoadPolicyChecked(kModels[pick & 3], kPath, &outcome);
    if (!policy || outcome == POLICY_LOAD_NONE)
        std::abort();  // the file is there: it is read or the policy is locked
    for (const PolicyFeatureKey *f = dmv_PolicyFeatureKeys; f->key[0]; ++f) {
        WORD flags = 0;
        dmv_GetPolicyForItem(f->item, policy, &flags);
        ValueSlot slot = {};
        WORD type = 0;
        dmv_GetPolicyDefault(f->item, policy, &slot, &type);
    }
    for (WORD mode : {static_cast<WORD>(POLICY_MODE_ALL), static_cast<WORD>(POLICY_MODE_ENFORCED)}) {
        auto doc = std::make_unique<DocumentSettings>();
        auto dev = std::make_unique<DeviceSettings>();
        std::memcpy(doc.get(), &p.defaults, sizeof(DocumentSettings));
        std::memcpy(dev.get(), &p.device, sizeof(DeviceSettings));
        dmv_ApplyPolicy(policy, doc.get(), dev.get(), mode);
    }
    dmv_FreePolicy(policy);
    return 0;
}

// Seeds: policy files as administrators write them, in ANSI and in UTF-16.
extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    struct Seed {
        const char *name;
        BYTE pick;
        std::string text;
    };
    const Seed kSeeds[] = {
        {"default_section", 3, "[default]\nduplex.default=on\nstaple.enforced=2\n"},
        {"model_section", 0 | 4,
         "; policy\n[Brenna_Test_1]\nColorMode.enforced=color\nColorMode.display=show\nMONOCOLOR_PRINT=1\n"
         "[default]\nduplex.enforced=off\n"},
        {"groups_and_display", 1 | 8,
         "[Brenna_Test_2]\nSECURE_PRINT=1\nUSE_SPECIAL1=1\nLOG=1\nJobType.default=secure_print\n"
         "banner.display=dimout\npunch.display=hide\nfont_subst.enforced=2\nAccountMode.default=true\n"},
        {"numbers_and_spaces", 2 | 12,
         "  [ default ]  \r\n staple.enforced = 99999999999 \r\nduplex.default=\r\n=x\r\nno equals\r\n[\r\n"},
    };
    for (const Seed &seed : kSeeds) {
        std::vector<BYTE> bytes(1, seed.pick);
        fuzzprinter::PutBytes(bytes, seed.text.data(), seed.text.size());
        if (!fuzzprinter::WriteSeed(dir, seed.name, bytes))
            return 0;
    }
    // UTF-16 with its byte-order mark.
    std::vector<BYTE> wide = {0, 0xFF, 0xFE};
    for (char c : std::string("[default]\r\nduplex.enforced=on\r\nColorMode.default=gray\r\n")) {
        wide.push_back(static_cast<BYTE>(c));
        wide.push_back(0);
    }
    return fuzzprinter::WriteSeed(dir, "utf16", wide);
}
