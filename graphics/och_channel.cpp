// The output channel: creation, the opens and closes on the job's printer or
// a RAW job, the modes, the 2,048-byte buffer with its flush, the spooler
// writes in pieces, the job-copy file and its write-failure box.
#include "och.h"

#include "trc.h"

#include <winspool.h>

#include <cstring>

namespace {

const UINT kCaptionString = 6;
const UINT kLanguageString = 17;
const int kCaptionMax = 31;
const int kCopyTextMax = 511;

bool IsOpenMode(ChannelMode mode)
{
    return mode >= CHANNEL_CLOSED && mode <= CHANNEL_PRINTER_AND_FILE;
}

bool WritesPrinter(ChannelMode mode)
{
    return mode == CHANNEL_PRINTER || mode == CHANNEL_PRINTER_AND_FILE;
}

bool WritesCopy(ChannelMode mode)
{
    return mode == CHANNEL_FILE || mode == CHANNEL_PRINTER_AND_FILE;
}

void ResetCursor(StoreCursor *cursor)
{
    cursor->state = STORE_IDLE;
    cursor->firstRecord = 0xFFFFFFFFu;
    cursor->lastRecord = 0xFFFFFFFFu;
    cursor->nextRecord = -1;
    cursor->end = 0;
    cursor->readPosition = 0;
    cursor->stretchStart = 0;
}

// Appends bytes at the end of the page store's work file, which stays below
// STORE_MAX_SIZE so that the 32-bit offsets of the index and links hold.
INT AppendToStore(OutputChannel *channel, const void *bytes, DWORD length)
{
    WorkFile *work = &channel->store;
    if (och_IsWorkFileOpen(work) != 1 || och_SeekWorkFileEnd(work) < 0)
        return TRC_ERROR(-1);
    if (work->size + length > STORE_MAX_SIZE) {
        trc_Printf(TEXT("och: the page store would pass 2 GiB"));
        return TRC_ERROR(-1);
    }
    return och_WriteWorkFile(work, bytes, length) == static_cast<INT>(length) ? 0 : TRC_ERROR(-1);
}

// Writes bytes to the job-copy file, asking after each failed write: OK
// writes the part not yet written again, any other answer fails.
INT WriteCopy(OutputChannel *channel, const BYTE *bytes, DWORD length)
{
    DWORD done = 0;
    while (done < length) {
        DWORD wrote = 0;
        BOOL ok = WriteFile(channel->copyFile, bytes + done, length - done, &wrote, nullptr);
        done += wrote;
        if (ok && done == length)
            break;
        if (ok && wrote > 0)
            continue;  // a short piece: the rest goes at once
        if (och_AskCopyRetry(channel) != IDOK)
            return TRC_ERROR(-1);
    }
    return 0;
}

// Ends a job copy written under its temporary name: kept, it replaces the
// file of its own name; otherwise it is deleted. -1 when kept and the move
// fails (the temporary file is deleted then too).
INT FinishJobCopy(OutputChannel *channel, bool keep)
{
    if (!channel->copyTemp)
        return 0;
    INT result = 0;
    if (keep && !MoveFileExW(channel->copyTemp, channel->copyPath, MOVEFILE_REPLACE_EXISTING))
        result = TRC_ERROR(-1);
    if (!keep || result != 0)
        DeleteFileW(channel->copyTemp);
    GlobalFree(channel->copyTemp);
    GlobalFree(channel->copyPath);
    channel->copyTemp = nullptr;
    channel->copyPath = nullptr;
    channel->copyFailed = FALSE;
    return result;
}

// WritePrinter of the bytes in pieces; -1 unless every byte was taken.
INT WritePrinterAll(OutputChannel *channel, const void *bytes, DWORD length)
{
    DWORD written = 0;
    if (!och_WritePrinterChunked(channel->printer, bytes, length, &written) || written != length)
        return TRC_ERROR(-1);
    return 0;
}

} // namespace

OutputChannel *och_Create(HMODULE messageModule)
{
    auto *channel = static_cast<OutputChannel *>(GlobalAlloc(GPTR, sizeof(OutputChannel)));
    if (!channel)
        return nullptr;
    channel->mode = CHANNEL_CLOSED;
    channel->printer = nullptr;
    channel->messageModule = messageModule;
    channel->copyFile = INVALID_HANDLE_VALUE;
    channel->copyMessage = 0;
    channel->store.file = INVALID_HANDLE_VALUE;
    channel->store.messageModule = messageModule;
    if (och_Reset(channel) != 0) {
        GlobalFree(channel);
        return nullptr;
    }
    return channel;
}

INT och_Reset(OutputChannel *channel)
{
    if (!channel)
        return -1;
    channel->firstPage = 0;
    channel->pageCount = 0;
    och_ArrayFree(&channel->pageInfos);
    och_ArrayFree(&channel->pageIndex);
    ResetCursor(&channel->cursor);
    // A work file still open is deleted rather than forgotten with its handle.
    if (channel->store.file != INVALID_HANDLE_VALUE || channel->store.name[0])
        och_DeleteWorkFile(&channel->store);
    return och_InitWorkFile(&channel->store, 0, channel->messageModule);
}

INT och_Destroy(OutputChannel *channel)
{
    if (!channel)
        return 0;
    INT result = 0;
    channel->firstPage = 0;
    channel->pageCount = 0;
    och_ArrayFree(&channel->pageInfos);
    och_ArrayFree(&channel->pageIndex);
    // An open copy file is closed and an open work file deleted with its list
    // entry: forgetting them would leave the handles and the file behind.
    if (channel->copyFile != INVALID_HANDLE_VALUE && channel->copyFile) {
        if (!CloseHandle(channel->copyFile))
            result = -1;
        channel->copyFile = INVALID_HANDLE_VALUE;
    }
    // A job copy not ended is a job that did not end well: the earlier copy stays.
    FinishJobCopy(channel, false);
    if (channel->store.file != INVALID_HANDLE_VALUE || channel->store.name[0])
        result |= och_DeleteWorkFile(&channel->store);
    GlobalFree(channel);
    return result;
}

INT och_OpenOnJob(OutputChannel *channel, HANDLE printer, const WCHAR *outputName, const WCHAR *documentName,
                  ULONGLONG value)
{
    (void)outputName;
    (void)documentName;
    (void)value;
    if (!channel)
        return -1;
    if (channel->store.file != INVALID_HANDLE_VALUE || channel->store.name[0])
        och_DeleteWorkFile(&channel->store);
    INT result = och_InitWorkFile(&channel->store, 1, channel->messageModule);
    channel->printer = printer;
    if (!printer) {
        channel->mode = CHANNEL_CLOSED;
        return -1;
    }
    channel->mode = CHANNEL_PRINTER;
    channel->buffered = 0;
    return result;
}

INT och_OpenRawJob(OutputChannel *channel, HANDLE printer, const WCHAR *outputName, const WCHAR *documentName,
                   ULONGLONG value)
{
    if (!channel)
        return -1;
    channel->printer = och_OpenRawPrinterJob(printer, outputName, documentName, value);
    if (!channel->printer) {
        channel->mode = CHANNEL_CLOSED;
        return TRC_ERROR(-1);
    }
    channel->mode = CHANNEL_PRINTER;
    channel->buffered = 0;
    return 0;
}

INT och_HasPrinter(const OutputChannel *channel)
{
    return channel && channel->printer ? 1 : 0;
}

INT och_CloseOnJob(OutputChannel *channel, INT success)
{
    (void)success;
    if (!channel)
        return -1;
    INT result = och_Flush(channel);
    if (!channel->printer)
        result = -1;
    channel->printer = nullptr;
    channel->mode = CHANNEL_CLOSED;
    return result;
}

INT och_CloseRawJob(OutputChannel *channel, INT success)
{
    (void)success;
    if (!channel)
        return -1;
    INT result = och_Flush(channel);
    if (!channel->printer) {
        result = -1;
    } else {
        BOOL page = EndPagePrinter(channel->printer);
        BOOL doc = EndDocPrinter(channel->printer);
        BOOL closed = ClosePrinter(channel->printer);
        if (!page || !doc || !closed)
            result = TRC_ERROR(-1);
    }
    channel->printer = nullptr;
    channel->mode = CHANNEL_CLOSED;
    return result;
}

INT och_SetMode(OutputChannel *channel, ChannelMode mode)
{
    if (!channel || !IsOpenMode(channel->mode) || !IsOpenMode(mode))
        return -1;
    INT result = och_Flush(channel);
    channel->mode = mode;
    return result;
}

INT och_Write(OutputChannel *channel, DWORD length, const void *bytes)
{
    if (!channel || channel->mode == CHANNEL_CLOSED || !IsOpenMode(channel->mode))
        return -1;
    if (length == 0)
        return 0;
    if (!bytes || length > 0x7FFFFFFFu)
        return -1;
    if (channel->buffered + length <= OCH_BUFFER_SIZE) {
        std::memcpy(channel->buffer + channel->buffered, bytes, length);
        channel->buffered += length;
        return static_cast<INT>(length);
    }
    INT result = och_Flush(channel);
    if (channel->mode == CHANNEL_STORE && AppendToStore(channel, bytes, length) != 0)
        result = -1;
    // A short last piece fails the write as it fails a flush.
    if (WritesPrinter(channel->mode) && WritePrinterAll(channel, bytes, length) != 0)
        result = -1;
    if (WritesCopy(channel->mode) && WriteCopy(channel, static_cast<const BYTE *>(bytes), length) != 0)
        result = -1;
    if (result != 0 && WritesCopy(channel->mode))
        channel->copyFailed = TRUE;
    return result != 0 ? -1 : static_cast<INT>(length);
}

INT och_Flush(OutputChannel *channel)
{
    if (!channel || channel->mode == CHANNEL_CLOSED || !IsOpenMode(channel->mode))
        return -1;
    if (channel->buffered == 0)
        return 0;
    INT result = 0;
    if (channel->mode == CHANNEL_STORE && AppendToStore(channel, channel->buffer, channel->buffered) != 0)
        result = -1;
    if (WritesPrinter(channel->mode) && WritePrinterAll(channel, channel->buffer, channel->buffered) != 0)
        result = -1;
    if (WritesCopy(channel->mode) && WriteCopy(channel, channel->buffer, channel->buffered) != 0)
        result = -1;
    if (result != 0 && WritesCopy(channel->mode))
        channel->copyFailed = TRUE;
    channel->buffered = 0;
    return result;
}

BOOL och_WritePrinterChunked(HANDLE printer, const void *bytes, DWORD length, DWORD *written)
{
    if (written)
        *written = 0;
    if (!printer)
        return FALSE;
    if (length == 0)
        return TRUE;
    if (!bytes)
        return FALSE;
    BYTE *from = static_cast<BYTE *>(const_cast<void *>(bytes));
    DWORD total = 0;
    DWORD left = length;
    while (left > OCH_PRINTER_PIECE) {
        DWORD wrote = 0;
        if (!WritePrinter(printer, from + total, OCH_PRINTER_PIECE, &wrote) || wrote != OCH_PRINTER_PIECE)
            return FALSE;
        total += wrote;
        left -= wrote;
    }
    DWORD wrote = 0;
    BOOL ok = WritePrinter(printer, from + total, left, &wrote);
    if (!ok)
        return FALSE;
    if (written)
        *written = total + wrote;
    return TRUE;
}

HANDLE och_OpenRawPrinterJob(HANDLE printer, const WCHAR *outputName, const WCHAR *documentName, ULONGLONG value)
{
    (void)outputName;
    (void)value;
    if (!printer)
        return nullptr;
    DWORD needed = 0;
    GetPrinterW(printer, 1, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_1W))
        return nullptr;
    auto *info = static_cast<PRINTER_INFO_1W *>(GlobalAlloc(GPTR, needed));
    if (!info)
        return nullptr;
    HANDLE raw = nullptr;
    if (!GetPrinterW(printer, 1, reinterpret_cast<BYTE *>(info), needed, &needed) || !info->pName ||
        !OpenPrinterW(info->pName, &raw, nullptr))
        raw = nullptr;
    GlobalFree(info);
    if (!raw)
        return nullptr;
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(documentName);
    doc.pOutputFile = nullptr;
    doc.pDatatype = const_cast<LPWSTR>(TEXT("RAW"));
    // A job whose document or page cannot start takes no bytes: close it and fail.
    if (StartDocPrinterW(raw, 1, reinterpret_cast<BYTE *>(&doc)) == 0) {
        ClosePrinter(raw);
        return nullptr;
    }
    if (!StartPagePrinter(raw)) {
        AbortPrinter(raw);
        ClosePrinter(raw);
        return nullptr;
    }
    return raw;
}

INT och_OpenCopyFile(OutputChannel *channel, const WCHAR *path, ULONGLONG *size, DWORD flags)
{
    if (!channel || !path || !path[0])
        return -1;
    // One copy file at a time: a second open would lose the first handle.
    if (channel->copyFile != INVALID_HANDLE_VALUE && channel->copyFile)
        return TRC_ERROR(-1);
    DWORD access = (flags & OCH_COPY_READONLY) ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = (flags & OCH_COPY_NEW) ? CREATE_ALWAYS : OPEN_ALWAYS;
    HANDLE file = CreateFileW(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return TRC_ERROR(-1);
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER end;
    end.QuadPart = 0;
    if (!SetFilePointerEx(file, zero, &end, FILE_END)) {
        CloseHandle(file);
        return TRC_ERROR(-1);
    }
    if (size)
        *size = static_cast<ULONGLONG>(end.QuadPart);
    channel->copyFile = file;
    return och_SetMode(channel, CHANNEL_FILE);
}

INT och_CloseCopyFile(OutputChannel *channel, ULONGLONG *size)
{
    if (!channel)
        return -1;
    INT flushed = och_Flush(channel);
    INT moved = -1;
    if (channel->copyFile != INVALID_HANDLE_VALUE && channel->copyFile) {
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        LARGE_INTEGER end;
        end.QuadPart = 0;
        if (SetFilePointerEx(channel->copyFile, zero, &end, FILE_END)) {
            moved = 0;
            if (size)
                *size = static_cast<ULONGLONG>(end.QuadPart);
        }
    }
    INT mode = och_SetMode(channel, CHANNEL_PRINTER);
    INT closed = 0;
    if (channel->copyFile != INVALID_HANDLE_VALUE && channel->copyFile) {
        closed = CloseHandle(channel->copyFile) ? 0 : -1;
        channel->copyFile = INVALID_HANDLE_VALUE;
    }
    INT result = closed != 0 ? -1 : moved != 0 ? -1 : flushed;
    result |= FinishJobCopy(channel, result == 0 && !channel->copyFailed);
    return result | mode;
}

INT och_StartJobCopy(OutputChannel *channel, const WCHAR *path)
{
    if (!channel || channel->mode != CHANNEL_PRINTER)
        return -1;
    if (!path || !path[0] || (channel->copyFile != INVALID_HANDLE_VALUE && channel->copyFile))
        return TRC_ERROR(-1);
    // Created anew under its own name, the earlier copy was gone as the job
    // started, and a job that failed left a partial file in its place: the
    // copy is written under a name of its own and takes the path at its end.
    size_t length = static_cast<size_t>(lstrlenW(path));
    size_t suffix = static_cast<size_t>(lstrlenW(OCH_COPY_TEMP_SUFFIX));
    auto *own = static_cast<WCHAR *>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
    auto *temp = static_cast<WCHAR *>(GlobalAlloc(GPTR, (length + suffix + 1) * sizeof(WCHAR)));
    if (!own || !temp) {
        GlobalFree(own);
        GlobalFree(temp);
        return TRC_ERROR(-1);
    }
    std::memcpy(own, path, length * sizeof(WCHAR));
    std::memcpy(temp, path, length * sizeof(WCHAR));
    std::memcpy(temp + length, OCH_COPY_TEMP_SUFFIX, suffix * sizeof(WCHAR));
    // Without a copy file the channel stays on the printer: mode 4 would fail every write.
    if (och_OpenCopyFile(channel, temp, nullptr, OCH_COPY_NEW) != 0) {
        if (channel->copyFile == INVALID_HANDLE_VALUE)
            channel->mode = CHANNEL_PRINTER;
        GlobalFree(own);
        GlobalFree(temp);
        return -1;
    }
    channel->copyPath = own;
    channel->copyTemp = temp;
    channel->copyFailed = FALSE;
    return och_SetMode(channel, CHANNEL_PRINTER_AND_FILE);
}

INT och_EndJobCopy(OutputChannel *channel)
{
    if (!channel)
        return -1;
    INT result = och_Flush(channel);
    result |= och_SetMode(channel, CHANNEL_PRINTER);
    result |= och_CloseCopyFile(channel, nullptr);
    return result;
}

INT och_AbandonJobCopy(OutputChannel *channel)
{
    if (!channel)
        return -1;
    channel->copyFailed = TRUE;
    return och_EndJobCopy(channel);
}

int och_AskCopyRetry(const OutputChannel *channel)
{
    if (!channel)
        return -1;
    WCHAR caption[kCaptionMax + 1] = {};
    LoadStringW(channel->messageModule, kCaptionString, caption, kCaptionMax + 1);
    auto *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, (kCopyTextMax + 1) * sizeof(WCHAR)));
    if (!text)
        return -1;
    if (channel->copyMessage)
        LoadStringW(channel->messageModule, channel->copyMessage, text, kCopyTextMax + 1);
    // Right-to-left languages (Hebrew 1037, Arabic 1025) read the box from the right.
    WCHAR language[8] = {};
    LoadStringW(channel->messageModule, kLanguageString, language, 8);
    bool rtl = false;
    for (const WCHAR *code : {TEXT("1037"), TEXT("1025")}) {
        size_t i = 0;
        while (language[i] && code[i] && language[i] == code[i])
            i++;
        if (!language[i])
            rtl = true;
    }
    UINT type = MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND;
    if (rtl)
        type |= MB_RTLREADING | MB_RIGHT;
    int answer = MessageBoxW(GetActiveWindow(), text, caption, type);
    GlobalFree(text);
    return answer;
}
