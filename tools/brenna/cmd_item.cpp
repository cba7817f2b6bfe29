// brenna item get|set FILE ITEM [VALUE]: reads or changes one setting of a
// settings block file (the raw bytes of a DocumentSettings, DriverDevmode or
// DeviceSettings block, told apart by size) by its item id, through the
// settings-access library installed in the driver directory.
#include "commands.h"
#include "tool_settings.h"
#include "item_number.h"

#include "windows.h"
#include "winspool.h"

#include "itm.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Works on a single item of a raw settings block kept in a file. The file's exact size decides
// which block it is, and an item that such a block does not keep is refused. The bytes are laid
// over the front of a zeroed full-size buffer, and the settings-access library reads or changes
// the item there. A set then writes back as many bytes as were read. Arguments, item id, system
// root and file are checked before the library is taken, so past that point each way out has to
// drop it.
const char kUsage[] = "usage: brenna item get FILE ITEM | brenna item set FILE ITEM VALUE";


// The block a file of this size holds, its block kinds and a name for messages.
struct FileKind {
    size_t size;
    bool document;  // the document block (DriverDevmode and, when whole, ExtendedSettings)
    bool extended;  // the ExtendedSettings are present
    const char *name;
};
// The three sizes differ, so at most one row can match a file. The flags say which part of the
// document settings the bytes cover: 5364 bytes cover both parts, 1548 just the DEVMODE.
const FileKind kFileKinds[] = {
    {DOCUMENT_SETTINGS_SIZE, true, true, "document settings block (5364 bytes)"},
    {DRIVER_DEVMODE_SIZE, true, false, "DEVMODE block (1548 bytes)"},
    {DEVICE_SETTINGS_SIZE, false, false, "device settings block (4492 bytes)"},
};

// Formats a value read with itm_GetValue.
std::string FormatValue(WORD type, const ValueSlot &v)
{
    char text[64];
    switch (type) {
    case ITEM_TYPE_STRING:
        return plt_ToUtf8(static_cast<const WCHAR *>(v.pointer));
    case ITEM_TYPE_LOGFONT: {
        LOGFONTW f;
        std::memcpy(&f, v.pointer, sizeof(f));
        // One element longer than LF_FACESIZE and zeroed, so a face name that fills its whole
        // field without a terminator still ends here.
        WCHAR face[LF_FACESIZE + 1] = {0};
        std::memcpy(face, f.lfFaceName, sizeof(f.lfFaceName));
        std::snprintf(text, sizeof(text), "height=%d width=%d weight=%d italic=%u charset=%u face=", (int)f.lfHeight,
                      (int)f.lfWidth, (int)f.lfWeight, (unsigned)f.lfItalic, (unsigned)f.lfCharSet);
        return text + plt_ToUtf8(face);
    }
    case ITEM_TYPE_DWORD:
        std::snprintf(text, sizeof(text), "%u", (unsigned)(DWORD)v.raw);
        return text;
    default:
        std::snprintf(text, sizeof(text), "%d", itm_ReadIntValue(type, &v));
        return text;
    }
}


} // namespace

// Runs "item get|set"; answers the exit status.
int RunItem(int argc, char **argv)
{
    // Tested before the count, so a mistyped subcommand is named even when its arguments are
    // missing too.
    if (argc >= 1 && std::strcmp(argv[0], "get") && std::strcmp(argv[0], "set"))
        return Fail(std::string("item: unknown subcommand '") + argv[0] + "'\n" + kUsage);
    if (argc < 3)
        return Fail(kUsage);
    bool set = !std::strcmp(argv[0], "set");
    // The counts are exact: get takes 3 words with the subcommand and set takes 4, so a get with a
    // value is refused instead of ignoring it.
    if ((!set && std::strcmp(argv[0], "get")) || argc != (set ? 4 : 3))
        return Fail(kUsage);
    const std::string path = argv[1];

    WORD item = 0;
    std::string error;
    if (!ParseItemId(argv[2], item, error))
        return Fail("item: " + error);
    if (!RootIsMade(error))
        return Fail(error);
    WORD kind = 0;
    const ItemMapEntry *entry = itm_FindEntry(item, &kind);

    std::string bytes;
    if (!ReadInputFile(path, bytes, error))
        return Fail("item: " + error);
    const FileKind *file = nullptr;
    for (const FileKind &k : kFileKinds)
        if (k.size == bytes.size())
            file = &k;
    if (!file)
        return Fail("item: " + path + " holds " + std::to_string(bytes.size()) +
                    " bytes; a settings block has 5364, 1548 or 4492");
    // A device item needs the device block, a DEVMODE item fits either document block, and any
    // other kind needs the ExtendedSettings as well. For a 1548-byte file, document is true and
    // extended false, so just the DEVMODE items pass.
    bool fits = kind == BLOCK_DEVICE ? !file->document : (file->document && (kind == BLOCK_DEVMODE || file->extended));
    if (!fits)
        return Fail("item: item " + std::to_string(item) + " is not kept in a " + file->name);

    // Both blocks exist at full size whichever file was read, since the library calls take a
    // pointer to each. A 1548-byte file fills the first 1548 bytes of doc and the rest stays zero.
    std::vector<BYTE> doc(DOCUMENT_SETTINGS_SIZE, 0), dev(DEVICE_SETTINGS_SIZE, 0);
    BYTE *target = file->document ? doc.data() : dev.data();
    std::memcpy(target, bytes.data(), bytes.size());
    auto *document = reinterpret_cast<DocumentSettings *>(doc.data());
    auto *device = reinterpret_cast<DeviceSettings *>(dev.data());
    if (!TakeSettingsLibrary(error))
        return Fail("item: " + error);

    int rc = 0;
    if (!set) {
        WORD got = 0;
        DWORD size = 0;
        ValueSlot v;
        v.raw = 0;
        // The slot may hold a pointer (a string or a LOGFONT), so the value is formatted while the
        // buffers and the library are still there, and the library is dropped afterwards.
        WORD status = itm_GetValue(item, document, device, &got, &size, &v);
        if (status)
            rc = Fail("item: item " + std::to_string(item) + " cannot be read (status " + std::to_string(status) +
                      ")");
        else
            std::printf("%s\n", FormatValue(got, v).c_str());
        DropSettingsLibrary();
        return rc;
    }

    ItemChange change;
    // The null stands where jobheader's parsing passes a model session: a bare file has no
    // printer, so the value is read without a model.
    if (!ParseItemValue(item, argv[3], nullptr, change, error)) {
        DropSettingsLibrary();
        return Fail("item: " + error);
    }
    ValueSlot v = change.value;
    DWORD size = itm_ValueSize(&v, entry->type, -1);
    WORD status = itm_SetValue(item, document, device, entry->type, size, &v);
    DropSettingsLibrary();
    if (status)
        return Fail("item: item " + std::to_string(item) + " was not written (status " + std::to_string(status) + ")");
    // target points into the buffer the library changed. Cutting at the original length keeps a
    // 1548-byte file at 1548 bytes, which the next run needs to recognise it.
    std::string out(reinterpret_cast<const char *>(target), bytes.size());
    // Opening truncates the file, so this comes after the set has succeeded; a refused value
    // leaves the file as it was.
    std::ofstream write(path, std::ios::binary | std::ios::trunc);
    if (!write || !write.write(out.data(), (std::streamsize)out.size()))
        return Fail("item: cannot write " + path);
    return 0;
}

} // namespace brenna
