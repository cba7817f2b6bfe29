// Core services of the graphics module (see utl_graphics.h).
#include "utl_graphics.h"

#include "utl.h"
#include "utl_stamp.h"
#include "utl_text.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

const DWORD kNameChars = 32;  // a form name as the frame keeps it, with its terminator

WCHAR Upper(WCHAR c)
{
    // Only the ASCII letters a to z change, by their fixed distance of 32 (100 for d becomes 68
    // for D); every other character is returned as it came, whatever the locale.
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
}

// True when two texts are equal, case included.
bool SameText(const WCHAR *a, const WCHAR *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    // The loop stops at the first difference or at the end of a, so equality here means both texts
    // stand on their terminators.
    return *a == *b;
}

size_t Length(const WCHAR *s)
{
    return static_cast<size_t>(lstrlenW(s));
}

} // namespace

// Searches forward for the first ".DLL", then keeps the last backslash in front of it. For
// C:\x\drv.dll the extension is at 8 and the backslash at 4, so five characters, C:\x\, are copied
// into a block of six.
WCHAR *utl_GetDriverDirectory(HANDLE printer)
{
    DRIVER_INFO_2W *info = reinterpret_cast<DRIVER_INFO_2W *>(utl_GetPrinterDriverAlloc(printer, 2));
    if (!info)
        return nullptr;
    WCHAR *result = nullptr;
    const WCHAR *path = info->pDriverPath;
    size_t n = path ? Length(path) : 0;
    // The length n doubles as the "not found" mark for both positions, since no real match can lie
    // there.
    size_t dll = n;
    for (size_t i = 0; i + 4 <= n; i++) {
        if (path[i] == u'.' && Upper(path[i + 1]) == u'D' && Upper(path[i + 2]) == u'L' && Upper(path[i + 3]) == u'L') {
            dll = i;
            break;
        }
    }
    size_t slash = n;
    for (size_t i = 0; i < dll && dll < n; i++)
        if (path[i] == u'\\')
            slash = i;
    // Without a backslash, slash is still n and so not below dll, which leaves the result null.
    if (dll < n && slash < dll) {
        // One character more than is copied; the zero-filled block supplies the terminator.
        result = reinterpret_cast<WCHAR *>(GlobalAlloc(GPTR, (slash + 2) * sizeof(WCHAR)));
        if (result)
            std::memcpy(result, path, (slash + 1) * sizeof(WCHAR));
    }
    // Released only after the copy, because path was taken from this structure.
    utl_FreeMemory(info);
    return result;
}

INT utl_SetPaperRegion(INT region)
{
    if (region != UTL_REGION_INCH && region != UTL_REGION_METRIC)
        return 0;
    utl_KeepPaperRegion(region);
    return 1;
}

void *utl_ReallocGlobal(void *block, DWORD oldSize, DWORD newSize)
{
    // A size of zero still asks for one byte, so null means only that the allocation failed.
    void *fresh = GlobalAlloc(GPTR, newSize ? newSize : 1);
    if (!fresh)
        return nullptr;
    if (block) {
        // oldSize is taken on the caller's word and must not exceed the real size of block.
        std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
        GlobalFree(block);
    }
    return fresh;
}

void utl_CopyWideBounded(WCHAR *destination, const WCHAR *source, DWORD count)
{
    if (!destination || count == 0)
        return;
    DWORD i = 0;
    // A null source copies nothing and leaves the whole destination to the zero fill. With count
    // 5, "Letter" gives "Lett" and one zero.
    for (; source && i + 1 < count && source[i]; i++)
        destination[i] = source[i];
    for (; i < count; i++)
        destination[i] = 0;
}

INT utl_AnsiToWideAcp(WCHAR *destination, DWORD destinationBytes, DWORD *written, const CHAR *source,
                      DWORD sourceBytes)
{
    INT chars = 0;
    // An odd last byte is dropped: 7 bytes hold 3 characters.
    DWORD capacity = destinationBytes / 2;
    if (destination && source && capacity && sourceBytes) {
        // Converted whole, then cut to the destination: a short destination
        // takes the first characters rather than failing the conversion.
        INT needed = MultiByteToWideChar(GetACP(), 0, source, static_cast<int>(sourceBytes), nullptr, 0);
        // A failed conversion reports 0 here, so nothing is written and the answer is 0 bytes.
        if (needed > 0) {
            std::vector<WCHAR> all(static_cast<size_t>(needed));
            MultiByteToWideChar(GetACP(), 0, source, static_cast<int>(sourceBytes), all.data(), needed);
            chars = needed < static_cast<INT>(capacity) ? needed : static_cast<INT>(capacity);
            std::memcpy(destination, all.data(), static_cast<size_t>(chars) * sizeof(WCHAR));
        }
    }
    INT bytes = chars * 2;
    if (written)
        *written = static_cast<DWORD>(bytes);
    return bytes;
}

void utl_AnsiToWideFixed(WCHAR *destination, const CHAR *source, INT count)
{
    if (!destination || !source)
        return;
    // In this case the destination must have room for the source's byte length plus one
    // characters.
    if (count < 1)
        count = static_cast<INT>(std::strlen(source)) + 1;
    DWORD written = 0;
    utl_AnsiToWideAcp(destination, static_cast<DWORD>(count) * 2, &written, source,
                      static_cast<DWORD>(std::strlen(source)));
    // The conversion gets the text without its terminator, so it is set here. With count 4, "ab"
    // writes 4 bytes and ends at index 2; "abcdef" fills all 4 characters, and index 3 is given up
    // for the zero. Characters between the end and the last one keep their old content.
    DWORD end = written / 2 < static_cast<DWORD>(count) ? written / 2 : static_cast<DWORD>(count) - 1;
    destination[end] = 0;
    destination[count - 1] = 0;
}

INT utl_GetFormByName(HANDLE printer, const WCHAR *name, FORM_INFO_1W **out)
{
    if (!name || !out)
        return UTL_FORM_BAD_ARGUMENT;
    *out = nullptr;
    DWORD needed = 0;
    WCHAR *form = const_cast<WCHAR *>(name);
    // The call without a buffer is meant to fail with ERROR_INSUFFICIENT_BUFFER, which is what
    // makes needed usable; any other outcome ends the lookup.
    if (GetFormW(printer, form, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return GetLastError() == ERROR_INVALID_FORM_NAME ? UTL_FORM_NOT_FOUND : UTL_FORM_SPOOLER_ERROR;
    FORM_INFO_1W *block = reinterpret_cast<FORM_INFO_1W *>(GlobalAlloc(GPTR, needed));
    if (!block)
        return UTL_FORM_BAD_ARGUMENT;
    if (!GetFormW(printer, form, 1, reinterpret_cast<LPBYTE>(block), needed, &needed)) {
        // Read before GlobalFree, which may itself change the last error.
        DWORD error = GetLastError();
        GlobalFree(block);
        return error == ERROR_INVALID_FORM_NAME ? UTL_FORM_NOT_FOUND : UTL_FORM_SPOOLER_ERROR;
    }
    *out = block;
    return UTL_FORM_DONE;
}

INT utl_GetFormByIndex(HANDLE printer, WORD n, FORM_INFO_1W **out)
{
    if (!out || n == 0)
        return UTL_FORM_BAD_ARGUMENT;
    *out = nullptr;
    FORM_INFO_1W *forms = nullptr;
    DWORD needed = 0, count = 0;
    INT r = utl_EnumFormsAlloc(printer, &forms, &needed, &count);
    // Any answer but 1 is handed to the caller unchanged.
    if (r != 1)
        return r;
    INT result = UTL_FORM_SPOOLER_ERROR;
    if (count == 0) {
        result = UTL_FORM_SPOOLER_ERROR;
    } else if (n > count) {
        result = UTL_FORM_NOT_FOUND;
    } else {
        // One block holds the structure and, right behind it, the name, so a single GlobalFree
        // releases both.
        FORM_INFO_1W *block = reinterpret_cast<FORM_INFO_1W *>(GlobalAlloc(GPTR, sizeof(FORM_INFO_1W) + kNameChars * sizeof(WCHAR)));
        if (!block) {
            result = UTL_FORM_BAD_ARGUMENT;
        } else {
            *block = forms[n - 1];
            WCHAR *name = reinterpret_cast<WCHAR *>(block + 1);
            utl_CopyWideBounded(name, forms[n - 1].pName, kNameChars);
            // The copied structure still points to the name inside forms, which is freed below, so
            // the pointer must be moved to the block's own copy.
            block->pName = name;
            *out = block;
            result = UTL_FORM_DONE;
        }
    }
    GlobalFree(forms);
    return result;
}

INT utl_GetFormSize(HANDLE printer, const WCHAR *name, WORD n, SHORT out[6])
{
    if (!out || (!name && n == 0))
        return UTL_FORM_BAD_ARGUMENT;
    FORM_INFO_1W *form = nullptr;
    // A name takes precedence and n is then ignored. On failure out stays untouched and there is
    // no form to free.
    INT r = name ? utl_GetFormByName(printer, name, &form) : utl_GetFormByIndex(printer, n, &form);
    if (r != UTL_FORM_DONE)
        return r;
    // A SHORT ends at 32767, so tenths of a millimetre fit up to 3276.7 mm.
    out[0] = static_cast<SHORT>(utl_FormUnitsToMmTenths(form->Size.cx));
    out[1] = static_cast<SHORT>(utl_FormUnitsToMmTenths(form->Size.cy));
    out[2] = static_cast<SHORT>(utl_FormUnitsToMmTenths(form->ImageableArea.left));
    out[3] = static_cast<SHORT>(utl_FormUnitsToMmTenths(form->ImageableArea.top));
    out[4] = static_cast<SHORT>(utl_FormUnitsToMmTenths(form->ImageableArea.right));
    out[5] = static_cast<SHORT>(utl_FormUnitsToMmTenths(form->ImageableArea.bottom));
    GlobalFree(form);
    return UTL_FORM_DONE;
}

WORD utl_BuiltinFormIndex(HANDLE printer, const WCHAR *name)
{
    if (!name)
        return 0;
    FORM_INFO_1W *forms = nullptr;
    DWORD needed = 0, count = 0;
    if (utl_EnumFormsAlloc(printer, &forms, &needed, &count) != 1)
        return 0;
    WORD index = 0;
    // The bound keeps i + 1 within a WORD: the last i is 65534, giving index 65535.
    for (DWORD i = 0; i < count && i < 0xFFFF; i++) {
        if (forms[i].pName && SameText(forms[i].pName, name)) {
            // The first match settles the answer: a form that is not built in gives 0, and the
            // search does not go on.
            index = (forms[i].Flags & FORM_BUILTIN) ? static_cast<WORD>(i + 1) : 0;
            break;
        }
    }
    GlobalFree(forms);
    return index;
}

WORD itm_SetValueVa(DocumentSettings *document, DeviceSettings *device, WORD item, DWORD typeArg, ...)
{
    va_list args;
    va_start(args, typeArg);
    const WORD type = static_cast<WORD>(typeArg);
    ValueSlot slot{};
    // The type alone decides how the argument is read, so it must match what the caller passed: a
    // pointer for these two, otherwise 32 bits. Shorter integers arrive promoted to int, so a
    // DWORD read covers them too.
    if (type == ITEM_TYPE_STRING || type == ITEM_TYPE_LOGFONT)
        slot.pointer = va_arg(args, void *);
    else
        slot.raw = static_cast<ULONGLONG>(va_arg(args, DWORD));
    va_end(args);
    DWORD size = type == ITEM_TYPE_LOGFONT ? static_cast<DWORD>(sizeof(LOGFONTW)) : itm_ValueSize(&slot, type, -1);
    return itm_SetValue(item, document, device, type, size, &slot);
}

void dmv_CopyExtendedSettings(DocumentSettings *destination, const DocumentSettings *source)
{
    // Only the extended member is overwritten; the destination's other settings stay, and a null
    // on either side leaves everything as it was.
    if (destination && source)
        std::memcpy(&destination->extended, &source->extended, sizeof(ExtendedSettings));
}
