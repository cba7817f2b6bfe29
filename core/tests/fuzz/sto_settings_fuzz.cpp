// Fuzz target of the stored settings as they are read back: the KDEV001,
// TMBINFO and HFAX001 sections from printer data, from the per-user key and
// from a per-job file, the UserSettingInfo record, and the chunked printer-data
// reader of every kind with any size values, chunk sizes and chunk counts.
// Byte 0 picks the reader; the rest is a store script (see fuzz_printer_testing.h),
// or for the per-job file the file's bytes.
#include "fuzz_printer_testing.h"

#include "dmv.h"
#include "sto.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using fuzzprinter::StoreName;

// Sixteen rows, so that a name byte carries chunk numbers 0 to 15.
const StoreName kRows[16] = {
    {false, nullptr, u"K_Dev%u", u"K_DevSize"},
    {false, nullptr, u"TMBInfo%u", u"TMBInfoSize"},
    {true, nullptr, u"K_Dev", nullptr},
    {true, nullptr, u"K_DevSize", nullptr},
    {true, nullptr, u"TMBInfo", nullptr},
    {true, nullptr, u"TMBInfoSize", nullptr},
    {true, nullptr, u"UserSettingInfo", nullptr},
    {false, nullptr, u"UserSettingInfo%u", u"UserSettingInfoSize"},
    {false, nullptr, u"FaxSendList%u", u"FaxSendListSize"},
    {false, nullptr, u"FontSubTable%u", u"FontSubTableSize"},
    {false, nullptr, u"SysTTFontList%u", u"SysTTFontListSize"},
    {false, nullptr, u"PrinterData%u", u"PrinterDataSize"},
    {false, nullptr, u"PaperMarginArray%u", u"PaperMarginArraySize"},
    {false, nullptr, u"K_Dev%u", u"K_DevSize"},
    {false, nullptr, u"FaxSendList%u", u"FaxSendListSize"},
    {false, nullptr, u"UserSettingInfo%u", u"UserSettingInfoSize"},
};

enum Reader { READ_PRINTER_DATA, READ_USER, READ_FILE, READ_USER_SETTINGS, READ_CHUNKS, READER_COUNT };

// Every entry of a fax list block turned into its job attribute line.
void UseFaxList(const void *block)
{
    FaxListHeader header;
    if (!block || !sto_GetFaxListHeader(block, &header))
        return;
    FaxPrefixRecord prefixes = {1, u"0", 1, u"00", 1, 0};
    for (WORD i = 0; i < header.count && i < 8; ++i) {
        FaxDestination entry;
        if (!sto_GetFaxListEntry(block, i, &entry))
            std::abort();  // a list that was taken holds all its entries
        char line[1024];
        INT length = 0;
        for (SHORT mode = 0; mode < 2; ++mode)
            if (sto_MakeFaxJobAttribute(mode, &entry, &prefixes, sizeof(line), mode, FALSE, line, &length) &&
                (length < 0 || static_cast<DWORD>(length) >= sizeof(line)))
                std::abort();
    }
}

void LoadSections(fuzzprinter::Printer &p, LPCWSTR path, WORD store)
{
    auto out = std::make_unique<ExtendedSettings>();
    void *fax = nullptr, *tmb = nullptr;
    DWORD tmbSize = 0;
    if (sto_LoadSettingsSections(p.printer, p.session, path, store, &fax, out.get(), &tmb, &tmbSize)) {
        if (tmb && tmbSize == 0)
            std::abort();
        UseFaxList(fax);
        GlobalFree(fax);
        GlobalFree(tmb);
    }
}

void ReadChunks(fuzzprinter::Printer &p, BYTE room)
{
    for (int kind = 0; kind < CHUNK_KIND_COUNT; ++kind) {
        void *made = nullptr;
        DWORD size = 0;
        if (sto_ReadChunkedData(p.printer, &size, static_cast<ChunkedDataKind>(kind), 0, &made, FALSE)) {
            if (size > STO_MAX_CHUNKED_BYTES)
                std::abort();
            GlobalFree(made);
        }
        // The caller's buffer at a chosen size, one guard byte behind it.
        std::vector<BYTE> buffer(static_cast<size_t>(room) * 8 + 1, 0xA5);
        void *holder = buffer.data();
        size = static_cast<DWORD>(room) * 8;
        if (sto_ReadChunkedData(p.printer, &size, static_cast<ChunkedDataKind>(kind), 0, &holder, TRUE) &&
            (size > static_cast<DWORD>(room) * 8 || holder != buffer.data()))
            std::abort();
        if (buffer.back() != 0xA5)
            std::abort();
    }
    if (LPWSTR table = sto_ReadStoredFontSubstTable(p.printer))
        GlobalFree(table);
    WORD count = 0;
    if (void *list = sto_GetFaxList(p.printer, 0, 0, nullptr, &count)) {
        UseFaxList(list);
        GlobalFree(list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    fuzzprinter::Printer &p = fuzzprinter::Get();
    const BYTE pick = static_cast<BYTE>(fuzzprinter::Take(data, size, 1));
    const int reader = pick % READER_COUNT;
    if (reader == READ_FILE) {
        // The per-job file holds the input as it is.
        std::string host = p.root + "/drives/c/job.dat";
        FILE *f = std::fopen(host.c_str(), "wb");
        if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
            std::abort();
        LoadSections(p, TEXT("C:\\job.dat"), STORE_PRINTER_DATA);
        return 0;
    }
    fuzzprinter::StoreValues(p, kRows, 16, data, size);
    switch (reader) {
    case READ_PRINTER_DATA: LoadSections(p, nullptr, STORE_PRINTER_DATA); break;
    case READ_USER: LoadSections(p, nullptr, STORE_USER); break;
    case READ_USER_SETTINGS: {
        UserSettingInfo record;
        sto_LoadUserSettings(p.printer, p.session, &record, static_cast<WORD>((pick / READER_COUNT) & 3));
        break;
    }
    case READ_CHUNKS: ReadChunks(p, static_cast<BYTE>(pick / READER_COUNT * 5)); break;
    }
    fuzzprinter::RestoreStore(p);
    return 0;
}

// Seeds: the sections and records as the store writes them, read back by each reader.
extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    using namespace fuzzprinter;
    Printer &p = Get();
    auto ext = std::make_unique<ExtendedSettings>();
    if (!sto_BuildDefaultExtendedBlock(p.printer, ext.get()))
        return 0;
    // A fax list of two recipients.
    std::vector<BYTE> fax(FAX_LIST_HEADER_SIZE + 2 * FAX_DESTINATION_SIZE, 0);
    FaxListHeader *header = reinterpret_cast<FaxListHeader *>(fax.data());
    std::memcpy(header->name, u"HFAX001", 16);
    header->count = 2;
    FaxDestination *first = reinterpret_cast<FaxDestination *>(fax.data() + FAX_LIST_HEADER_SIZE);
    first->kind = 1;
    std::memcpy(first->destination, u"0123456", 16);
    first->prefixChoice = 2;
    FaxDestination *second = first + 1;
    std::memcpy(second->destination, u"98765", 12);
    second->optionKind = 2;
    second->group1Number = 3;
    BYTE tmb[40];
    for (BYTE i = 0; i < sizeof(tmb); ++i)
        tmb[i] = i;
    UserSettingInfo user;
    sto_ResetUserSettingFields(p.printer, &user);

    struct Made {
        const char *name;
        BYTE pick;
        WORD store;
    };
    const Made kStored[] = {{"sections_printer_data", READ_PRINTER_DATA, STORE_PRINTER_DATA},
                            {"sections_user", READ_USER, STORE_USER}};
    for (const Made &m : kStored) {
        if (!sto_SaveSettingsSections(p.printer, p.session, nullptr, m.store, fax.data(), static_cast<WORD>(fax.size()),
                                      ext.get(), tmb, sizeof(tmb)))
            return 0;
        // The values as stored, read back into a store script.
        std::vector<BYTE> bytes(1, m.pick);
        PutStoredRows(p, kRows, 16, 0, 12, bytes);
        RestoreStore(p);
        if (!WriteSeed(dir, m.name, bytes))
            return 0;
    }
    // The per-job file as the store writes it.
    std::string host = p.root + "/drives/c/seed.dat";
    if (FILE *made = std::fopen(host.c_str(), "wb"))
        std::fclose(made);
    if (!sto_WriteSectionFile(TEXT("C:\\seed.dat"), fax.data(), static_cast<WORD>(fax.size()), ext.get(),
                              EXTENDED_SETTINGS_SIZE, tmb, sizeof(tmb)))
        return 0;
    std::vector<BYTE> file(1, READ_FILE);
    {
        FILE *f = std::fopen(host.c_str(), "rb");
        if (!f)
            return 0;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            file.push_back(static_cast<BYTE>(c));
        std::fclose(f);
    }
    if (!WriteSeed(dir, "section_file", file))
        return 0;
    // The per-user record under the per-user key and as printer-level chunks.
    std::vector<BYTE> record(1, READ_USER_SETTINGS);
    PutValue(record, 6, 0, &user, sizeof(user));
    std::vector<BYTE> chunked(1, READ_USER_SETTINGS + READER_COUNT * 3);
    PutChunked(chunked, 7, 16, &user, sizeof(user));
    // Chunked data of the fax list and the font table, read by every kind.
    std::vector<BYTE> chunks(1, READ_CHUNKS + READER_COUNT * 40);
    PutChunked(chunks, 8, 16, fax.data(), static_cast<DWORD>(fax.size()));
    static const char16_t kPairs[] = u"Arial\0Helvetica\0Times\0Times Roman\0";
    PutChunked(chunks, 9, 16, kPairs, sizeof(kPairs));
    return WriteSeed(dir, "user_settings", record) && WriteSeed(dir, "user_settings_chunked", chunked) &&
           WriteSeed(dir, "chunks_fax_fonts", chunks);
}
