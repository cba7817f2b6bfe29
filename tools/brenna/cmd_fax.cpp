// brenna fax list --printer NAME: the printer's fax recipient list
// ("FaxSendList", the list the job headers and the cover sheets come from)
// decoded. The list file of "brenna print --fax-list FILE" is read and stored
// here too, as the outside fax component stores it before a job.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/text.h"
#include "sto.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace brenna {

// Converts a fax recipient list between its text form and the fixed-layout block kept in printer
// data. BuildFaxList parses the text and lays out the block, and StoreFaxList writes a finished
// block to a printer. RunFax goes the other way: it fetches the stored list, reads subject and
// message from the block itself and takes each recipient through sto_GetFaxListEntry. Both
// directions rely on the same field sizes and on the offsets 18 and 100, so a change of layout has
// to be made in both.
extern const char kFaxHelp[] =
    "usage: brenna fax list --printer NAME\n"
    "Shows the printer's fax recipient list (printer data \"FaxSendList\"): the subject, the\n"
    "message and each recipient with its number, dial-prefix choice, name and second text.\n"
    "\"brenna print --fax-list FILE\" stores a list before printing; FILE holds a first line\n"
    "\"subject|message\" (\\n in the message for a line end), then one recipient a line,\n"
    "\"number|name|text\"; blank lines and lines from # are skipped.\n"
    "exit status: 0 done, 1 failed (one line on standard error), 2 a wrong command line.\n";

namespace {

const char kUsage[] = "usage: brenna fax list --printer NAME";

// Field sizes of the list block, terminators included.
const size_t kSubjectChars = 41, kMessageChars = 671, kNumberChars = 129, kNameChars = 41, kTextChars = 83;

// Empty parts are kept, so the count is the number of bars plus one: "12||x" gives "12", "" and
// "x". A bar cannot be escaped.
std::vector<std::string> Split(const std::string &line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = line.find('|', start);
        parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// Puts a text into a UTF-16 field of chars characters; false when it does not fit.
bool Put(std::vector<BYTE> &block, size_t at, const std::u16string &text, size_t chars)
{
    // The terminator needs a place too: 40 characters fit a field of 41, and 41 do not.
    if (text.size() + 1 > chars)
        return false;
    // at counts bytes while chars counts characters. No terminator is written, so the block must
    // be zero-filled beforehand.
    std::memcpy(block.data() + at, text.data(), text.size() * sizeof(char16_t));
    return true;
}

// Stops at a zero or after chars characters, so a field without a terminator is not read past its
// end. Joining single bytes lets at have any alignment.
std::string Field(const BYTE *at, size_t chars)
{
    std::u16string text;
    for (size_t i = 0; i < chars; i++) {
        char16_t c = static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8));
        if (!c)
            break;
        text.push_back(c);
    }
    return plt_ToUtf8(text);
}

} // namespace

// Collects the lines first and lays out the block only when the text has passed. On a failure
// after that point block and count are already changed, so they may be used only when the result
// is true.
bool BuildFaxList(const std::string &text, std::vector<BYTE> &block, WORD &count, std::string &error)
{
    std::istringstream in(text);
    std::string line;
    bool header = false;
    std::vector<std::vector<std::string>> recipients;
    // Runs parallel to recipients. Skipped lines make a recipient's index differ from its line
    // number, which the length errors further down report.
    std::vector<int> numbers;
    std::string subject, message;
    for (int number = 1; std::getline(in, line); number++) {
        // std::getline leaves the carriage return of a CR LF file. It goes before the blank-line
        // test, or an empty line would not count as blank.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> parts = Split(line);
        if (!header) {
            if (parts.size() != 2) {
                error = "line " + std::to_string(number) + ": the first line is \"subject|message\"";
                return false;
            }
            subject = parts[0];
            for (size_t i = 0; i < parts[1].size(); i++) {
                // Only the pair \n is converted; another backslash stays as it is. The pair
                // becomes CR LF and so still takes two of the message's 670 characters.
                if (parts[1][i] == '\\' && i + 1 < parts[1].size() && parts[1][i + 1] == 'n') {
                    message += "\r\n";
                    i++;
                } else {
                    message.push_back(parts[1][i]);
                }
            }
            header = true;
            continue;
        }
        // The number must not be empty, but name and text may be: "5551||" passes.
        if (parts.size() != 3 || parts[0].empty()) {
            error = "line " + std::to_string(number) + ": a recipient is \"number|name|text\"";
            return false;
        }
        recipients.push_back(parts);
        numbers.push_back(number);
    }
    if (!header) {
        error = "no \"subject|message\" line";
        return false;
    }
    // The count is stored in 16 bits, so more than 65535 recipients are refused before the cast.
    if (recipients.empty() || recipients.size() > 0xFFFF) {
        error = "no recipient line";
        return false;
    }
    count = static_cast<WORD>(recipients.size());
    block.assign(FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE * recipients.size(), 0);
    // Seven characters and a zero fill 16 bytes, which puts the count at 16 and the subject at 18.
    // The subject's 41 characters take 82 bytes and end at 100, where the message begins.
    Put(block, 0, u"HFAX001", 8);
    std::memcpy(block.data() + 16, &count, 2);
    if (!Put(block, 18, plt_FromUtf8(subject), kSubjectChars) ||
        !Put(block, 100, plt_FromUtf8(message), kMessageChars)) {
        error = "the subject has room for 40 characters and the message for 670";
        return false;
    }
    for (size_t i = 0; i < recipients.size(); i++) {
        // Offsets inside a recipient's record are in bytes: the number runs from 2 to 260, the
        // name from 262 to 344 and the text from 344 to 510. Bytes not written here stay zero.
        size_t at = FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE * i;
        const std::vector<std::string> &r = recipients[i];
        if (!Put(block, at + 2, plt_FromUtf8(r[0]), kNumberChars) ||
            !Put(block, at + 262, plt_FromUtf8(r[1]), kNameChars) ||
            !Put(block, at + 344, plt_FromUtf8(r[2]), kTextChars)) {
            error = "line " + std::to_string(numbers[i]) +
                    ": a number has room for 128 characters, a name for 40 and a text for 82";
            return false;
        }
    }
    return true;
}

bool StoreFaxList(const std::string &printerName, const std::vector<BYTE> &block, std::string &error)
{
    std::u16string wide = plt_FromUtf8(printerName);
    HANDLE printer = nullptr;
    // Writing printer data takes more than the right to print, so full access is asked for.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(wide.data(), &printer, &defaults)) {
        error = GetLastError() == ERROR_INVALID_PRINTER_NAME
                    ? NoPrinter(printerName)
                    : "cannot open printer '" + printerName + "' (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    bool stored = sto_WriteChunkedPrinterData(printer, block.data(), static_cast<DWORD>(block.size()),
                                              TEXT("FaxSendList"), TEXT("FaxSendListSize")) != 0;
    ClosePrinter(printer);
    if (!stored)
        error = "cannot store the fax list of printer '" + printerName + "'";
    return stored;
}

int RunFax(int argc, char **argv)
{
    if (argc >= 1 && !std::strcmp(argv[0], "--help")) {
        std::printf("%s", kFaxHelp);
        return 0;
    }
    if (argc < 1 || std::strcmp(argv[0], "list") != 0) {
        return Fail(std::string("fax: give a subcommand\n") + kUsage, 2);
    }
    std::string printerName;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc) {
            printerName = argv[++i];
        } else if (!std::strcmp(argv[i], "--help")) {
            std::printf("%s", kFaxHelp);
            return 0;
        } else {
            return Fail(std::string("fax list: unknown or incomplete option '") + argv[i] + "'\n" + kUsage, 2);
        }
    }
    if (printerName.empty()) {
        return Fail(std::string("fax list: --printer is required\n") + kUsage, 2);
    }
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    HANDLE printer = nullptr;
    if (!OpenNamedPrinter(printerName, &printer, error))
        return Fail(error);
    WORD count = 0;
    // The list is a memory block that this function must release with GlobalFree once the last
    // recipient is printed.
    void *list = sto_GetFaxList(printer, 0, 0, nullptr, &count);
    ClosePrinter(printer);
    if (!list)
        return Fail("fax list: printer '" + printerName + "' holds no usable fax list");
    const BYTE *b = static_cast<const BYTE *>(list);
    std::printf("fax list of '%s': %u recipients\n", printerName.c_str(), count);
    std::printf("subject: %s\n", Field(b + 18, kSubjectChars).c_str());
    std::string message = Field(b + 100, kMessageChars);
    // Turns CR LF back into \n, the form the list file takes, which also keeps the message on one
    // line. The inserted text holds no CR LF, so searching again from at moves on.
    for (size_t at = message.find("\r\n"); at != std::string::npos; at = message.find("\r\n", at))
        message.replace(at, 2, "\\n");
    std::printf("message: %s\n", message.c_str());
    for (WORD i = 0; i < count; i++) {
        FaxDestination d{};
        sto_GetFaxListEntry(list, i, &d);
        std::printf("%u: number %s, prefix %u, name %s, text %s, kind %u\n", i, plt_ToUtf8(d.destination).c_str(),
                    d.prefixChoice, plt_ToUtf8(d.recipientName).c_str(), plt_ToUtf8(d.recipientText).c_str(),
                    d.kind);
    }
    GlobalFree(list);
    return 0;
}

} // namespace brenna
