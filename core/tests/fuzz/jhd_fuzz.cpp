// Fuzz target of the job-header template walk: header-line records with any
// value items, attribute texts and chained tests, any job-header flags, and
// setting texts, the document name, the per-copy text and the user name with
// any characters. The header never passes its capacity, and no character a
// setting carries that could end a line or start an escape reaches the header.
//
// Input: flags byte, capacity byte, line count, then per line: text, attribute,
// value item, test count and per test operator, item, value type, value (2 bytes)
// and combinator (a line of the model's own text or attribute takes them from the
// input, NUL-ended); then up to six texts separated by NUL bytes.
#include "fuzz_printer_testing.h"

#include "../ddd_testing.h"
#include "ddd.h"
#include "itm_ids.h"
#include "jhd.h"
#include "plt/root.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using fuzzprinter::Take;

// Template texts carry no control characters, so that any in the header came from a setting.
const char *const kTexts[8] = {"@PJL SET COPIES=",  "@PJL SET JOBNAME=",    "%JOBATTR",      "@PJL JOB",
                               "@PJL SET JOBATTR=", "@PJL ENTER LANGUAGE=", "@PJL SET DOC=", "@PJL COMMENT"};
const char *const kAttributes[8] = {nullptr, "", "KRDL", "\"@A=1\"", "@CPY=", "NAME", "ON", "@JOAU="};
// Value items of the templates (0: none); the texts are set on the string items.
const WORD kItems[16] = {0,
                         ITEM_DM_COPIES,
                         ITEM_INSERT_PAPER_SIZE,
                         ITEM_JOB_NAME,
                         ITEM_HEADER_DOCUMENT_NAME,
                         ITEM_PER_COPY_HEADER_TEXT,
                         ITEM_HEADER_USER_NAME,
                         ITEM_ACCOUNT_STRING,
                         ITEM_INSERT_PAGE_FIRST,
                         ITEM_BKTP_LINE_ON,
                         ITEM_BOX_NUMBER,
                         ITEM_FEED_EDGE,
                         ITEM_DM_ORIENTATION,
                         ITEM_HEADER_MODE,
                         ITEM_LAYOUT_KIND,
                         ITEM_DM_COLLATE};
const WORD kTextItems[3] = {ITEM_JOB_NAME, ITEM_ACCOUNT_STRING, ITEM_BOX_NUMBER};
const DWORD kFlags[8] = {JHF_LONG_DOCUMENT_NAME, JHF_NUP,       JHF_HOST_ADDRESS,     JHF_SOURCE_FROM_DEVMODE,
                         JHF_ATTRIBUTE_LINES,    JHF_HOST_NAME, JHF_OWNER_FROM_INPUT, JHF_BKTP};

MbdValue TestValue(BYTE type, DWORD value)
{
    switch (type & 7) {
    case 0: return mbd_Short(static_cast<SHORT>(value));
    case 1: return mbd_Word(static_cast<WORD>(value));
    case 2: return mbd_Int(static_cast<INT>(static_cast<SHORT>(value)));
    case 3: return mbd_ByteValue(static_cast<BYTE>(value));
    case 4: return mbd_Flag(value & 1);
    case 5: return mbd_StringValue(mbd_Text(std::string(1, static_cast<char>('A' + value % 26))));
    case 6: return mbd_DWord(value);
    default: return mbd_NoValue(2);
    }
}

// The next text of the input, up to a NUL byte, with only its printable
// characters (at most 40): a template text the model itself could carry.
std::string NextPrintable(const uint8_t *&data, size_t &size);

// The next text of the input, up to a NUL byte.
std::string NextText(const uint8_t *&data, size_t &size)
{
    std::string text;
    while (size && *data) {
        text.push_back((char)*data);
        ++data;
        --size;
    }
    if (size) {
        ++data;
        --size;
    }
    return text;
}

std::string NextPrintable(const uint8_t *&data, size_t &size)
{
    std::string printable;
    for (char c : NextText(data, size))
        if (c >= 0x20 && c < 0x7F && printable.size() < 40)
            printable.push_back(c);
    return printable;
}

// The next UTF-16 text of the input, up to a NUL character.
std::u16string NextWide(const uint8_t *&data, size_t &size)
{
    std::u16string text;
    while (size >= 2) {
        const char16_t c = static_cast<char16_t>(Take(data, size, 2));
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}

// The header as built: after the universal exit, no CR and no ESC, and every
// line starts as a template line does (or is the BKTP placeholder).
void CheckHeader(const char *header, INT length)
{
    static const char kUel[] = "\x1b%-12345X";
    INT at = 0;
    if (length >= 9 && std::memcmp(header, kUel, 9) == 0)
        at = 9;
    bool lineStart = true;
    for (; at < length; ++at) {
        const char c = header[at];
        if (c == '\r' || c == '\x1b' || c == 0)
            std::abort();  // a setting's control character reached the header
        if (lineStart && c != '@' && c != ' ')
            std::abort();  // a line that no template began
        lineStart = c == '\n';
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    fuzzprinter::Printer &p = fuzzprinter::Get();
    const BYTE flagBits = static_cast<BYTE>(Take(data, size, 1));
    const BYTE capacityPick = static_cast<BYTE>(Take(data, size, 1));
    const unsigned lineCount = Take(data, size, 1) % 12;
    DWORD flags = 0;
    for (int i = 0; i < 8; ++i)
        if (flagBits & (1u << i))
            flags |= kFlags[i];

    MbdModel m = dddtest::BaseModel();
    mbd_SetNumber(m.main, 2, 1024);
    mbd_SetNumber(m.main, 26, flags);
    mbd_SetString(m.main, 20, mbd_Text("brjobatr.dll"));
    for (unsigned i = 0; i < lineCount; ++i) {
        const BYTE texts = static_cast<BYTE>(Take(data, size, 1));
        MbdHeaderLine line;
        // Text 7 and attribute 7 are the model's own: printable characters of the input.
        line.text = mbd_Text((texts & 7) == 7 ? "@" + NextPrintable(data, size) : kTexts[texts & 7]);
        if (((texts >> 3) & 7) == 7)
            line.attributeText = mbd_Text(NextPrintable(data, size));
        else if (const char *attribute = kAttributes[(texts >> 3) & 7])
            line.attributeText = mbd_Text(attribute);
        line.flags = (texts >> 6) & 1;
        const BYTE item = static_cast<BYTE>(Take(data, size, 1));
        line.valueItem = kItems[item & 15];
        const unsigned tests = (item >> 4) & 3;
        for (unsigned t = 0; t < tests; ++t) {
            const BYTE op = static_cast<BYTE>(Take(data, size, 1));
            const BYTE which = static_cast<BYTE>(Take(data, size, 1));
            const DWORD value = Take(data, size, 2);
            line.tests.push_back(MbdCondition{0, static_cast<BYTE>(op & 7), kItems[which & 15],
                                              TestValue(which >> 4, value), static_cast<BYTE>((op >> 3) & 3)});
        }
        mbd_Add(m, DDD_T_HEADER_LINE, 0, line);
    }
    MbdBytes mainBytes, linkedBytes;
    if (!mbd_Build(m, mainBytes, linkedBytes))
        return 0;
    ModelFile mainFile = {};
    ModelFile linkedFile = {};
    // The builder's files always open.
    if (ddd_OpenModelImage(mainBytes.data(), static_cast<DWORD>(mainBytes.size()), &mainFile, nullptr) != DDD_OK)
        std::abort();
    mainFile.role = DDD_ROLE_MAIN;
    mainFile.stringPool->resourceStringsEnabled = 0;
    if (ddd_OpenModelImage(linkedBytes.data(), static_cast<DWORD>(linkedBytes.size()), &linkedFile, &mainFile) !=
        DDD_OK)
        std::abort();
    linkedFile.role = DDD_ROLE_LINKED;

    // The texts the settings, the job and the user bring.
    auto doc = std::make_unique<DocumentSettings>();
    auto dev = std::make_unique<DeviceSettings>();
    std::memcpy(doc.get(), &p.defaults, sizeof(DocumentSettings));
    std::memcpy(dev.get(), &p.device, sizeof(DeviceSettings));
    std::u16string texts[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = NextWide(data, size);
        itm_SetTypedValue(doc.get(), dev.get(), kTextItems[i], ITEM_TYPE_STRING,
                          reinterpret_cast<ULONG_PTR>(texts[i].c_str()));
    }
    std::u16string documentName = NextWide(data, size);
    HeaderRequest request = {};
    request.documentSettings = doc.get();
    request.deviceSettings = dev.get();
    request.documentName = documentName.c_str();
    std::string perCopy = NextText(data, size).substr(0, JHD_PER_COPY_TEXT - 1);
    std::memcpy(request.perCopyText, perCopy.c_str(), perCopy.size() + 1);
    request.perCopyTextFlag = !perCopy.empty();
    request.bktpValue = static_cast<WORD>(capacityPick & 0x0F);
    plt_SetSetting("user", NextText(data, size));

    INT bound = jhd_GetHeaderSize(&mainFile, &linkedFile);
    if (bound >= 0) {
        // The whole bound, and a capacity that may be too small.
        const DWORD capacities[2] = {static_cast<DWORD>(bound) + 1,
                                     static_cast<DWORD>(capacityPick) % (static_cast<DWORD>(bound) + 2)};
        for (DWORD capacity : capacities) {
            std::vector<CHAR> out(capacity + 1, '#');
            INT r = jhd_BuildHeader(&mainFile, &linkedFile, &request, capacity ? out.data() : nullptr, capacity);
            if (out[capacity] != '#')
                std::abort();  // written past the capacity
            if (r >= 0) {
                if (static_cast<DWORD>(r) >= capacity || out[r] != 0)
                    std::abort();
                CheckHeader(out.data(), r);
            }
        }
    }
    ddd_CloseModelFiles(&mainFile, &linkedFile);
    return 0;
}

// Seeds: the templates of the header builder's tests, with setting texts that
// carry line ends, escapes and quotes.
extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    using fuzzprinter::Put;
    using fuzzprinter::PutBytes;
    auto Wide = [](std::vector<BYTE> &out, const char *text) {
        for (const char *c = text; *c; ++c) {
            out.push_back((BYTE)*c);
            out.push_back(0);
        }
        out.push_back(0);
        out.push_back(0);
    };
    struct Line {
        BYTE texts, item;
        std::vector<BYTE> tests;             // four bytes a test
        const char *own = "PJL COMMENT";     // the model's own text (text 7) after its "@"
        const char *ownAttribute = "@OWN=";  // the model's own attribute (attribute 7)
    };
    struct Seed {
        const char *name;
        BYTE flags, capacity;
        std::vector<Line> lines;
        const char *texts[6];
    };
    const Seed kSeeds[] = {
        {"plain_tests_values",
         0,
         0xFF,
         {{0 | 0 << 3, 1, {}},
          {0, 1, {}},
          {6 | 1 << 3, 2, {}},
          {5 | 2 << 3, 0 | 1 << 4, {1, 12, 1, 0}},
          {2 | 1 << 3, 0, {}},
          {1, 6, {}}},
         {"", "", "", "", "", "alice"}},
        {"injection",
         1,
         0xFF,
         {{1, 3, {}}, {6, 4, {}}, {0, 5, {}}, {3 | 1 << 3, 6, {}}, {7 | 1 << 3, 7, {}}},
         {"ab\r\n@PJL X\x1b\"c", "acc\r", "0042", "d\"oc", "5\n@PJL RESET", "bob\"\x1b"}},
        {"attribute_mode_bktp",
         0x10 | 0x80,
         0xFF,
         {{3 | 1 << 3, 0, {}}, {4 | 3 << 3, 0, {}}, {4 | 4 << 3, 1, {}}, {2 | 1 << 3, 0, {}}},
         {"", "", "", "doc", "", "carol"}},
        {"chained_short_capacity",
         0x2 | 0x4 | 0x20,
         20,
         {{7 | 1 << 3, 0 | 3 << 4, {1 | 2 << 3, 12, 2, 0, 1 | 3 << 3, 2 | 1 << 4, 9, 0, 3 | 3 << 3, 12, 9, 0}},
          {7 | 1 << 3 | 1 << 6, 13, {}},
          {7 | 7 << 3, 0, {}, "PJL SET OWN=\"A B\"", "@X=1"}},
         {"x", "", "", "a very long document name that the rules may cut", "", "dave"}},
    };
    for (const Seed &seed : kSeeds) {
        std::vector<BYTE> bytes = {seed.flags, seed.capacity, static_cast<BYTE>(seed.lines.size())};
        for (const Line &line : seed.lines) {
            Put(bytes, line.texts, 1);
            if ((line.texts & 7) == 7)
                PutBytes(bytes, line.own, std::strlen(line.own) + 1);
            if (((line.texts >> 3) & 7) == 7)
                PutBytes(bytes, line.ownAttribute, std::strlen(line.ownAttribute) + 1);
            Put(bytes, line.item, 1);
            PutBytes(bytes, line.tests.data(), line.tests.size());
        }
        for (int i = 0; i < 6; ++i) {
            if (i < 4) {
                Wide(bytes, seed.texts[i]);
            } else {
                PutBytes(bytes, seed.texts[i], std::strlen(seed.texts[i]));
                bytes.push_back(0);
            }
        }
        if (!fuzzprinter::WriteSeed(dir, seed.name, bytes))
            return 0;
    }
    return 1;
}
