/*
 * Maps a command word to its handler and help text, and gives handlers common ways to report
 * errors, open printers and read or write files. FindCommand and Usage read the same table, so one
 * new row makes a command both findable and listed. The helpers that can fail return false and
 * fill an error string, which a handler can hand to Fail; Fail prints it on standard error and
 * returns the exit status. SetCommandName has to run before Fail if the message is to carry the
 * command's name, because the two share gCommandName.
 */
#include "commands.h"

#include "plt/root.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace brenna {

// The handlers share one signature so that their addresses fit the last column of kCommands. A
// definition with other parameters would be a separate overload, and the table's reference to this
// one would fail at link time.
int RunRoot(int argc, char **argv);
int RunPrinter(int argc, char **argv);
int RunDemo(int argc, char **argv);
int RunModel(int argc, char **argv);
int RunItem(int argc, char **argv);
int RunHost(int argc, char **argv);
int RunSettings(int argc, char **argv);
int RunCaps(int argc, char **argv);
int RunJobHeader(int argc, char **argv);
int RunFavourites(int argc, char **argv);
int RunStamps(int argc, char **argv);
int RunPdl(int argc, char **argv);
int RunGdi(int argc, char **argv);
int RunColour(int argc, char **argv);
int RunJobs(int argc, char **argv);
// The extern is needed here and at the other help texts declared this way: a const array at
// namespace scope is otherwise local to its source file and the table could not reach it.
extern const char kColourHelp[];
int RunDl(int argc, char **argv);
int RunEmf(int argc, char **argv);
int RunPrint(int argc, char **argv);
extern const char kPrintHelp[];
int RunFonts(int argc, char **argv);
extern const char kFontsHelp[];
int RunFax(int argc, char **argv);
extern const char kFaxHelp[];
int RunUi(int argc, char **argv);
extern const char kUiHelp[];
extern const char kDlHelp[];
extern const char kEmfHelp[];

// RootIsMade hands this out as its error text. It has no full stop because Fail adds one to a line
// that ends without a stop, question mark or exclamation mark.
const char kNoRootMessage[] = "BRENNA_ROOT names no system root (make one with: brenna root init DIR)";

namespace {

// The exit statuses most commands share.
#define EXIT_STATUS_TEXT "exit status: 0 done, 1 failed (one line on standard error)\n"

// EXIT_STATUS_TEXT has to be a macro and not a constant: the compiler joins neighbouring string
// literals into one, which it cannot do with a variable. A help text that ends with it therefore
// needs its own last line to close with a newline first.
const char kRootHelp[] =
    "usage: brenna root init DIR\n"
    "Makes a new system root in DIR (folders, system settings, spooler stores, the\n"
    "built-in forms and the stand-ins of Windows' own libraries that load by name,\n"
    "such as compstui.dll, hhctrl.ocx and printui.dll, in its system folder); point\n"
    "BRENNA_ROOT at DIR for the other commands.\n" EXIT_STATUS_TEXT;

// This is the long text of the command; the general usage prints the short row text from kCommands
// instead. A new subcommand has to be described in both places, as neither is derived from the
// other.
const char kPrinterHelp[] =
    "usage: brenna printer add --name NAME --model FILE [--port PORT] [--shared] [--network] [--bidi] [--replace]\n"
    "       brenna printer list\n"
    "       brenna printer show --printer NAME\n"
    "       brenna printer remove --printer NAME\n"
    "       brenna printer data --printer NAME\n"
    "       brenna printer margins --printer NAME [--user USER]\n"
    "       brenna printer forms --printer NAME\n"
    "       brenna printer fontsub --printer NAME\n"
    "       brenna printer event --printer NAME initialize|add-link\n"
    "       brenna printer upgrade --printer NAME\n"
    "       brenna printer query --printer NAME\n"
    "       brenna printer monitor --printer NAME [--clear]\n"
    "add     installs the driver with the model description FILE (and the linked file it\n"
    "        names, beside it) and creates the printer; FILE must open as the driver opens it\n"
    "  --name NAME    the printer's name\n"
    "  --model FILE   the model description (.ddd)\n"
    "  --port PORT    its port (LPT1:)\n"
    "  --shared       shared under its own name\n"
    "  --network      a network printer (else local)\n"
    "  --bidi         two-way communication on, so a two-way port's monitor data answer\n"
    "                 the printer query\n"
    "  --replace      replace a model file of the same name that other printers use with\n"
    "                 different bytes (names the printers it touches)\n"
    "list    one line per printer: port, driver, data file, attributes\n"
    "show    a printer's driver, model, port and attributes, its model's name and the\n"
    "        check of its model file\n"
    "remove  deletes the printer (the driver stays installed)\n"
    "data    the printer's printer data values and blocks (secret blocks as stars)\n"
    "margins each paper's margins in millimetres: the printer-level table, the per-user\n"
    "        values of the current user (or of --user USER), and the level of the last\n"
    "        save that setting 463 of the printer's settings names; an unknown user fails\n"
    "forms   the spooler's forms (built-in, the printer's, users') with sizes and imageable\n"
    "        areas, and the twenty user papers of the printer's device settings\n"
    "fontsub the font substitution table (TrueType face -> device font), or the model's\n"
    "        default when the printer has none, said so\n"
    "event   tells the printer's configuration module that the printer was set up\n"
    "        (initialize: identity, stored settings migrated, the model's forms) or that\n"
    "        a user linked to it (add-link), as the spooler does\n"
    "upgrade the migration a new driver version runs: every stored settings block\n"
    "        written back in the current layout; one that cannot be read, or that a\n"
    "        newer driver wrote, is kept (failing status when one could not be read)\n"
    "query   asks the printer what it has, from the port monitor's data on a two-way\n"
    "        port with two-way communication on, else through the device-access\n"
    "        library, and prints the options, trays and address the device options tab\n"
    "        would set, each with the rule or paper-source mapping that gave it; the\n"
    "        printer's user papers (the forms dialog's sizes) are matched as the tab\n"
    "        hands them in and listed first; stores nothing\n"
    "monitor writes \"LM_InputTray\" and the \"LM_\" values of the model's query rules\n"
    "        from the port's device (the library's device file), as the port monitor\n"
    "        would; --clear removes them\n" EXIT_STATUS_TEXT;

const char kModelHelp[] =
    "usage: brenna model compile SOURCE -o FILE\n"
    "       brenna model dump [--json] FILE\n"
    "       brenna model check FILE\n"
    "       brenna model session FILE | --printer NAME\n"
    "compile  builds the model description FILE (and its linked file and string-resource\n"
    "         modules beside it) from the YAML SOURCE\n"
    "dump     every header field and record of FILE as the reader sees it (--json: as JSON);\n"
    "         a record that cannot be read is dumped as far as it goes and fails the command\n"
    "check    reads every record of FILE; names the first fault with its offset\n"
    "session  the model as the driver's session sees it (strings, capabilities, features\n"
    "         with options and defaults, papers), of any FILE or of a printer's model\n" EXIT_STATUS_TEXT;

const char kDemoHelp[] =
    "usage: brenna demo [--out DIR] [--short]\n"
    "Runs the main job on the sample models in a system root of its own inside DIR, which it\n"
    "removes at the end: installs the printers, prints a RAW job, draws a test page through the\n"
    "page-description library and prints it through the host module, opens a device context;\n"
    "then prints the sample document (brenna print --sample) through the GDI host and the\n"
    "graphics module, runs its RAW job through the host module on the simulated printer\n"
    "(brenna host run) and writes every printed page as PBM and PNG, named by job, copy, side\n"
    "and tray, with a summary (the job header, the library calls by kind, the job's bytes, the\n"
    "pages, the USTATUS messages, the time of each step), each page checked against the page\n"
    "the library rendered; the same for 2-up duplex, two collated copies and a booklet; then the\n"
    "document in colour on the colour PCL XL sample, whose job stream is read back into PNG\n"
    "pages checked against the library's 24-bit pages; last an EMF page made elsewhere (the\n"
    "letter, brenna print --emf) through the driver and the host module.\n"
    "  --out DIR   where the pages go (default demo-pages in the current folder): DIR/plain,\n"
    "              DIR/nup-duplex, DIR/collated, DIR/booklet, DIR/colour, DIR/letter, and\n"
    "              DIR/digests.txt with a digest of each page\n"
    "  --short     two pages of each document (four 2-up in colour), the EMF page\n" EXIT_STATUS_TEXT;

const char kItemHelp[] =
    "usage: brenna item get FILE ITEM\n"
    "       brenna item set FILE ITEM VALUE\n"
    "Reads or changes one setting of a settings block file (5364-byte document block,\n"
    "1548-byte DEVMODE block or 4492-byte device block) by its item id (decimal or 0x hex),\n"
    "through the settings-access library installed by 'printer add'. VALUE is a number that\n"
    "fits the item's type, or a text for text items.\n" EXIT_STATUS_TEXT;

// The exit status is spelled out here and not taken from EXIT_STATUS_TEXT, because for "run" the
// status also depends on how the job ended and on the printer violations counted.
const char kHostHelp[] =
    "usage: brenna host pjl\n"
    "       brenna host parse JOB.prn --out DIR\n"
    "       brenna host run [JOB.prn] --out DIR [--fault SCRIPT] [--cancel-after N]\n"
    "                       [--eeprom ADDRESS:COUNT] [--firmware IMAGE]\n"
    "pjl    passes each line of standard input to the host module as PJL and prints its replies\n"
    "       (\"(no reply)\" for a line the module answers with nothing)\n"
    "parse  runs JOB.prn through the page-stream parser and page ring; writes each page in\n"
    "       print order as DIR/pageNNNN.pbm\n"
    "run    runs JOB.prn through the host module on a simulated printer in virtual time; the\n"
    "       options come in any order; pages and logs of an earlier run in DIR are removed first.\n"
    "       Writes in DIR:\n"
    "         pageNNNN-jobJ-copyC-SIDE-trayT.pbm and .png\n"
    "                        each printed page, by its place in the print, job, copy,\n"
    "                        the side of the sheet it lands on (front, back or simplex)\n"
    "                        and tray; the PBM as the device received it, the PNG upright\n"
    "                        as the sheet is held (a sheet the device takes long edge\n"
    "                        first comes a quarter turned)\n"
    "         pages.txt      one line per printed page (job, page, copy, side, tray, size,\n"
    "                        which way its PNG is turned)\n"
    "         ustatus.txt    the messages the module sent (USTATUS and replies), one a line\n"
    "         ustatus.raw    the same as the module sent them, with CR LF and form feeds\n"
    "         packets.txt    one line per packet the printer received\n"
    "         device.txt     what the module answered in the device steps, and what the\n"
    "                        printer holds afterwards\n"
    "       and prints a line per page, the printer's violations counted per kind, and last\n"
    "       the job's outcome: printed, cancelled or failed, with its USTATUS code (a job that\n"
    "       printed after a jam or another fault names the faults that were cleared). An empty\n"
    "       file is no job; a PCL XL job is refused (brenna pdl pages reads it back).\n"
    "  --out DIR       where the pages and logs go\n"
    "  --fault SCRIPT  faults of the simulated printer, one a line: KIND [at=N] [count=N]\n"
    "                  [param=N] [param2=N]; '#' starts a comment. Device faults strike once\n"
    "                  'at' pages have printed and last 'count' status replies (open packets\n"
    "                  for busy); channel faults strike the read or write calls after the\n"
    "                  next 'at', 'count' of them. KIND is one of:\n"
    "                    jam (location param; cleared after count replies), tray-empty (tray\n"
    "                    kind param, paper code param2), cover-open, no-memory, busy, warmup,\n"
    "                    condition (byte param), cancel, state (device state param),\n"
    "                    flash-reject, write-fail, write-short (at most param bytes),\n"
    "                    write-corrupt (byte param flipped), read-fail, read-empty,\n"
    "                    read-short (at most param bytes), wrong-reply (first byte param)\n"
    "  --cancel-after N  cancels the job with the module's cancel once the printer has\n"
    "                  printed N pages (1 to 999999); pages already on their way still print\n"
    "  --eeprom ADDRESS:COUNT  after the job, writes COUNT bytes (1 to 256) of a counting\n"
    "                  pattern at ADDRESS (0 to 0xFFFF) of the printer's EEPROM and reads\n"
    "                  them back\n"
    "  --firmware IMAGE  after the job, downloads the firmware image (\"KHD1\" ...) in\n"
    "                  flash mode 1; with a device step the job may be left out\n"
    "exit status: 0 done (run: the job printed or was cancelled, no printer violation),\n"
    "1 failed (run: the job did not end, printed nothing or met printer violations, or a\n"
    "device step failed)\n";

// Status 2 means a refused change for this command, while the general usage gives 2 for a missing
// or unknown command. That is why the shared exit status text is not used here.
const char kSettingsHelp[] =
    "usage: brenna settings defaults --printer NAME\n"
    "       brenna settings check --printer NAME ID=VALUE...\n"
    "defaults  every document and device setting of the printer's defaults: item id, name,\n"
    "          value and, for a setting with choices, the choice's name\n"
    "check     makes every change on the defaults (with the printer's installed options),\n"
    "          then checks each against the model's constraints on the settings as a\n"
    "          whole, so that the verdicts do not depend on the order of the changes,\n"
    "          printing the verdict, the rules that fired with their texts, the items\n"
    "          involved and the message the property sheet shows; the rules' changes of\n"
    "          the accepted ones follow. print and jobheader refuse a combination check\n"
    "          refuses, with its verdict line. VALUE must\n"
    "          fit the item's type and, for a setting with choices, be one of them.\n"
    "exit status: 0 done (check: every change accepted), 1 failed, 2 a change was refused\n";

const char kCapsHelp[] =
    "usage: brenna caps --printer NAME [DC_NAME] [ID=VALUE...]\n"
    "What DrvDeviceCapabilities answers for the printer's default settings (with the given\n"
    "changes): every capability, or the one named (DC_PAPERS, DC_BINS, ...), with the entries\n"
    "of lists.\n" EXIT_STATUS_TEXT;

const char kJobHeaderHelp[] =
    "usage: brenna jobheader --printer NAME [--document NAME] [ID=VALUE...]\n"
    "The job header the driver sends for the printer's settings with the given changes,\n"
    "control characters shown as <ESC>, <CR>, <LF> or <0xNN>.\n"
    "  --document NAME  the document's name (Document)\n" EXIT_STATUS_TEXT;

const char kFavouritesHelp[] =
    "usage: brenna favourites list --printer NAME [--user USER]\n"
    "       brenna favourites show --printer NAME [--user USER] N\n"
    "       brenna favourites export --printer NAME N --out FILE\n"
    "       brenna favourites import --printer NAME FILE\n"
    "list    the favourites a user stored for the printer\n"
    "show    favourite N (1 to 99) with its settings\n"
    "export  writes favourite N (the user's own) to FILE, as the edit dialog's export\n"
    "        button does\n"
    "import  reads FILE into a new favourite through the dialog's import button; a file the\n"
    "        dialog refuses is one line and status 1\n"
    "  --user USER  another user's store (the root's user)\n" EXIT_STATUS_TEXT;

const char kStampsHelp[] =
    "usage: brenna stamps list --printer NAME [--user USER]\n"
    "       brenna stamps show --printer NAME [--user USER] NAME\n"
    "list  the built-in stamps and those the user stored for the printer, one a line\n"
    "show  stamp NAME with its nine fields (a stored stamp before a built-in one)\n"
    "  --user USER  another user's store (the root's user)\n" EXIT_STATUS_TEXT;

const char kPdlHelp[] =
    "usage: brenna pdl run CALLS --printer NAME -o JOB.prn [--out DIR]\n"
    "       brenna pdl pages JOB.prn --out DIR\n"
    "run    plays the page-description library calls of CALLS (one a line, as the library logs\n"
    "       them; lines starting with # are notes) through the library the printer's model names,\n"
    "       loaded by name as the driver loads it, on a RAW job of the printer.\n"
    "  -o JOB.prn  the job's bytes (written only when every call succeeded)\n"
    "  --out DIR   the rendered sheets, as sheetNNNN.pbm and sheetNNNN.png\n"
    "       A line that does not read as a call, or a call the library refuses, stops the run\n"
    "       with its line number.\n"
    "pages  reads a PCL XL job stream (the colour printers' jobs, which brenna host run does not\n"
    "       take) back into its pages: DIR/pageNNNN.png, a line per page (size, one-bit or\n"
    "       24-bit) on standard output and in DIR/pages.txt, and last the number of pages; the\n"
    "       pages of an earlier run in DIR are removed first. A stream that is not whole fails\n"
    "       after the pages read before the fault.\n" EXIT_STATUS_TEXT;

const char kGdiHelp[] =
    "usage: brenna gdi info --printer NAME [--raw] [ID=VALUE...]\n"
    "       brenna gdi layout --printer NAME [ID=VALUE...] [--pages N]\n"
    "A device context on the printer through the GDI host, which loads the printer's graphics\n"
    "driver as GDI does, with the printer's DEVMODE changed by each ID=VALUE (a setting item\n"
    "and its new value) and merged by the printer's user-interface module at CREATEDCPRE, as an\n"
    "application's DEVMODE is: every field of the device capabilities (GDIINFO, with its colour\n"
    "information) and the device information (DEVINFO, with the default palette's kind and\n"
    "colours) the driver gave GDI, by field name, and the size and hooks of its surface;\n"
    "--raw: the two records as hex, 16 bytes a line after their offset.\n"
    "layout: the job options and page layout the graphics module builds for the printer's\n"
    "settings with the changes, and for each of the first N pages (two sheets' worth unless\n"
    "--pages says) its sheet, side, cell and page transform, under the options that decide them.\n"
    "A setting the job options refuse fails with one line naming it and its value.\n" EXIT_STATUS_TEXT;

const char kJobsHelp[] =
    "usage: brenna jobs list [--printer NAME]\n"
    "       brenna jobs save ID -o FILE [--partial]\n"
    "       brenna jobs remove ID\n"
    "       brenna jobs purge [--printer NAME]\n"
    "       brenna jobs workfiles --printer NAME [--clean]\n"
    "list       the spooler's jobs, one a line: id, printer, document, user, pages, bytes, state\n"
    "  --printer NAME  only that printer's jobs\n"
    "save       the bytes of job ID into FILE (for brenna host run); a job that did not\n"
    "           complete (aborted, or still printing) fails unless --partial asks for its bytes\n"
    "remove     deletes job ID with its bytes (the spooler's SetJob with JOB_CONTROL_DELETE);\n"
    "           another user's job needs an administrator\n"
    "purge      deletes every job, or with --printer NAME every job of that printer, also of\n"
    "           a printer that was removed\n"
    "workfiles  the graphics module's work files listed under the printer model's machine\n"
    "           registry base: creation time, path, and whether the file still exists\n"
    "  --clean  runs the cleanup the next document runs (deletes the left files that can be\n"
    "           opened, drops the entries of the others; needs an administrator), then lists\n"
    "           what stays\n" EXIT_STATUS_TEXT;

// A row holds the command word, the line for the general usage, the full help text and the
// handler. Row order is the order in which Usage lists the commands. The words have to differ,
// since FindCommand stops at the first match and a later duplicate could not be reached. The
// column gap inside a summary is typed by hand, so a longer word means adjusting its spaces.
const Command kCommands[] = {
    {"root", "root init DIR                       make a new system root", kRootHelp, RunRoot},
    {"printer", "printer add|list|show|remove|data|margins|event|upgrade|query|monitor ...  install, show and remove printers; their printer data",
     kPrinterHelp, RunPrinter},
    {"model", "model compile|dump|check|session ... build, show and check model descriptions", kModelHelp,
     RunModel},
    {"demo", "demo [--out DIR] [--short]          print the sample document end to end", kDemoHelp, RunDemo},
    {"item", "item get|set FILE ITEM [VALUE]      read or change a setting in a block file", kItemHelp, RunItem},
    {"host", "host pjl | parse|run JOB.prn --out DIR  talk PJL to the host module; a job's pages as PBM",
     kHostHelp, RunHost},
    {"settings", "settings defaults|check --printer NAME [ID=VALUE...]  default settings; check changes",
     kSettingsHelp, RunSettings},
    {"caps", "caps --printer NAME [DC_NAME] [ID=VALUE...]  what DrvDeviceCapabilities answers", kCapsHelp,
     RunCaps},
    {"jobheader", "jobheader --printer NAME [ID=VALUE...]  the job header sent for the printer's settings",
     kJobHeaderHelp, RunJobHeader},
    {"favourites", "favourites list|show|export|import --printer NAME ...  a user's stored favourites",
     kFavouritesHelp, RunFavourites},
    {"stamps", "stamps list|show --printer NAME [--user USER] [NAME]  built-in and stored stamps", kStampsHelp,
     RunStamps},
    {"pdl", "pdl run CALLS --printer NAME -o JOB.prn [--out DIR] | pages JOB.prn --out DIR  play library calls "
            "into a job; a PCL XL job's pages",
     kPdlHelp, RunPdl},
    {"gdi", "gdi info|layout --printer NAME [ID=VALUE...]  what GDI is told; where the pages land",
     kGdiHelp, RunGdi},
    {"colour", "colour profile FILE | match (--profile F | --monitor K:G | --printer N) R,G,B...  colour matching",
     kColourHelp, RunColour},
    {"jobs", "jobs list|save|remove|purge|workfiles ...  the spooler's jobs; a job's bytes; left work files",
     kJobsHelp, RunJobs},
    {"dl", "dl dump FILE                        the display-list commands of a held page or job copy", kDlHelp,
     RunDl},
    {"emf", "emf dump FILE                       the records of an enhanced metafile, checked", kEmfHelp, RunEmf},
    {"print", "print --printer NAME (--sample | --draw FILE | --emf FILE...) [-o JOB.prn]  print; its RAW job",
     kPrintHelp, RunPrint},
    {"fonts", "fonts --printer NAME [ID=VALUE...]  the model's device fonts: the driver's font tables, metrics, widths",
     kFontsHelp, RunFonts},
    {"fax", "fax list --printer NAME              the printer's fax recipient list", kFaxHelp, RunFax},
    {"ui", "ui show (--printer N | --resources F) --template ID[,ID] [--out F.png|DIR]  draw dialogs and sheets",
     kUiHelp, RunUi},
};

} // namespace

// Compares whole words with case, so "print" does not find "printer" and "Print" finds nothing.
// The result points into the static table, so it stays valid for the life of the program and must
// not be freed. Null means there is no such command; name itself must not be null, as strcmp reads
// it.
const Command *FindCommand(const char *name)
{
    for (const Command &c : kCommands)
        if (!std::strcmp(c.name, name))
            return &c;
    return nullptr;
}

const char *Usage()
{
    // Built on the first call and kept, so the returned pointer stays valid after the function
    // ends. Later calls find the text filled and leave it alone, which keeps pointers handed out
    // earlier good.
    static std::string text;
    if (text.empty()) {
        text = "usage: brenna COMMAND [ARGS]\n"
               "       brenna help COMMAND | brenna COMMAND --help   a command's usage and options\n"
               "       brenna --version\n"
               "The system root is the folder named by BRENNA_ROOT.\n\ncommands:\n";
        // The list comes straight from the table, indented by two spaces, so it cannot drift from
        // what FindCommand accepts.
        for (const Command &c : kCommands)
            text += std::string("  ") + c.summary + "\n";
        text += "\nexit status: 0 done, 1 failed, 2 no or unknown command\n";
    }
    return text.c_str();
}

const char *Version()
{
    return BRENNA_VERSION;
}

namespace {

// Written by SetCommandName and read by Fail. While it is empty, Fail puts no command name before
// its message.
std::string gCommandName;

// True when line starts "CMD:" or "CMD SUB:" for the command's first word.
bool NamesCommand(const std::string &line, const std::string &command)
{
    // Just the first word counts: for the command "ui summary" this is "ui", and a command without
    // a space is taken whole, because substr accepts npos as a length.
    std::string word = command.substr(0, command.find(' '));
    // An empty word would match the start of every line, so it is turned away before the
    // comparison can succeed.
    if (word.empty() || line.compare(0, word.size(), word) != 0)
        return false;
    size_t at = word.size();
    if (at < line.size() && line[at] == ':')
        return true;
    // What follows the word must be a space by now. This keeps a longer word such as "printer:
    // ..." from counting as the command "print", and stops at a line that ends right after the
    // word.
    if (at >= line.size() || line[at] != ' ')
        return false;
    size_t end = at + 1;
    // Steps over the subcommand, which may consist of small letters a to z. In "ui summary: no
    // page" the word ends at 2, the scan runs from 3 to 10, and the colon at 10 makes it a match.
    while (end < line.size() && line[end] >= 'a' && line[end] <= 'z')
        end++;
    // The first test asks for at least one letter, so "ui : x" is not taken as naming a
    // subcommand. The length test has to come before line[end] is looked at, since the scan may
    // have run to the end of the line.
    return end > at + 1 && end < line.size() && line[end] == ':';
}

} // namespace

// Keeps a copy that stays in force until the next call; an empty name turns the prefix off again.
void SetCommandName(const std::string &name)
{
    gCommandName = name;
}

// Prints the message in a fixed shape and returns status unchanged, so that a handler can report
// and leave in one statement: return Fail(...). Just the first line is reshaped; what follows the
// first newline, such as a usage text, is printed as it came.
int Fail(const std::string &message, int status)
{
    // The rest keeps its leading newline, so it can be printed directly behind the finished first
    // line. Without a newline, cut is npos: substr then takes the whole message as the line, and
    // rest has to be set to empty because substr(npos) would throw.
    size_t cut = message.find('\n');
    std::string line = message.substr(0, cut);
    std::string rest = cut == std::string::npos ? std::string() : message.substr(cut);
    // Bytes of a damaged file quoted in the message stay on the one line.
    for (char &c : line)
        if ((unsigned char)c < 0x20 || c == 0x7F)
            c = '?';
    // A handler may pass its bare help text as the message. The usage line then moves down and a
    // plain sentence takes its place, so "usage: brenna demo" under the command "demo" prints
    // "brenna: demo: unknown or missing arguments." with the usage below it.
    if (line.compare(0, 7, "usage: ") == 0) {
        rest = "\n" + line + rest;
        line = "unknown or missing arguments";
    }
    // Comes after the usage swap so that the sentence put in there gets the name as well.
    // NamesCommand prevents doubling: "ui summary: ..." under the command "ui" stays as it is and
    // does not become "ui: ui summary: ...".
    if (!gCommandName.empty() && !NamesCommand(line, gCommandName))
        line = gCommandName + ": " + line;
    // The empty test comes first because back() on an empty string is undefined. A message that
    // already ends in a stop, a question mark or an exclamation mark is left alone, while one
    // ending in a closing bracket still gets its stop.
    if (line.empty() || std::strchr(".!?", line.back()) == nullptr)
        line += ".";
    std::fprintf(stderr, "brenna: %s%s\n", line.c_str(), rest.c_str());
    return status;
}

// Kept as a function of its own so that the same wording can be used where a printer is found
// missing without an attempt to open it. OpenNamedPrinter uses it for a name the spooler does not
// know.
std::string NoPrinter(const std::string &name)
{
    return "no printer '" + name + "' (brenna printer list shows the installed printers)";
}

// On true, *printer holds an open spooler handle that the caller owns and has to close with
// ClosePrinter, and error is untouched. On false, *printer is null and error holds the reason,
// ready for Fail.
bool OpenNamedPrinter(const std::string &name, void **printer, std::string &error)
{
    // The converted name needs a variable of its own: OpenPrinterW takes a pointer to writable
    // characters, and these have to live until the call returns.
    std::u16string wide = plt_FromUtf8(name);
    HANDLE h = nullptr;
    *printer = nullptr;
    if (OpenPrinterW(wide.data(), &h, nullptr)) {
        *printer = h;
        return true;
    }
    // Read straight after the failed call, before building the message can run other code that
    // changes the thread's last error.
    DWORD code = GetLastError();
    // A failure that left no code is reported as a missing printer too, since "error 0" would tell
    // the user nothing. Other codes are shown as numbers: code 5 gives "cannot open printer 'NAME'
    // (error 5)".
    error = code == ERROR_INVALID_PRINTER_NAME || code == ERROR_SUCCESS
                ? NoPrinter(name)
                : "cannot open printer '" + name + "' (error " + std::to_string(code) + ")";
    return false;
}

// A root counts as made when it holds system.conf as a regular file; the contents are not looked
// at here. On false, error is set to kNoRootMessage whether the root is unset or merely lacks the
// file.
bool RootIsMade(std::string &error)
{
    std::string root = plt_RootDir();
    std::error_code ec;
    // The empty test has to come first: with an empty root the path would become "/system.conf"
    // and the check would look in the machine's own top folder. Passing ec makes a failed lookup
    // count as "not there" instead of throwing.
    if (root.empty() || !std::filesystem::is_regular_file(root + "/system.conf", ec)) {
        error = kNoRootMessage;
        return false;
    }
    return true;
}

// The name of the linked file that a model description's header names ("" for
// none or a file too short to have a header); false with an error line when the
// name is not a plain file name.
bool LinkedFileOf(const std::string &model, std::string &linked, std::string &error)
{
    // Header: the linked file's ANSI name in the 64 bytes at offset 160,
    // before header field 0 at offset 224.
    const size_t kLinkedAt = 160, kLinkedSize = 64, kHeaderEnd = 228;
    // Emptied before the first return, so a true result with an empty name reliably means that
    // there is no link to follow and not a value left from an earlier call.
    linked.clear();
    std::string bytes;
    // An unreadable file gives true with an empty name, just as a model without a link does, so
    // the caller cannot learn here that the model is missing. The size test covers the four bytes
    // of header field 0 as well (224 + 4 = 228), which also makes the substr below stay within the
    // data.
    if (!plt_ReadFile(model, bytes) || bytes.size() < kHeaderEnd)
        return true;
    // The name ends at its first zero byte. If it fills the field there is no zero, find gives
    // npos, and the full 64 characters are taken.
    std::string field = bytes.substr(kLinkedAt, kLinkedSize);
    linked = field.substr(0, field.find('\0'));
    if (linked.empty())
        return true;
    // Separators, the drive colon and the two dot names are refused so that the name cannot lead
    // out of the folder it is joined to: "../x.ddd" fails for its slash, while "a..b" passes.
    bool plain = linked != "." && linked != ".." && linked.find_first_of("/\\:<>\"|?*") == std::string::npos;
    for (char c : linked)
        plain = plain && (unsigned char)c >= 0x20 && c != 0x7F;
    // The refused name is still in linked at this point, so callers have to go by the return value
    // and not by whether linked is filled.
    if (!plain) {
        error = "model file '" + model + "' names a linked file that is not a plain file name";
        return false;
    }
    return true;
}

// Reads a file whole and words each kind of failure for the user. The contents of bytes count only
// on true: a failure before the read leaves the caller's old string in place, and a read error
// leaves the part that was read so far.
bool ReadInputFile(const std::string &path, std::string &bytes, std::string &error)
{
    std::error_code ec;
    // The form with ec reports a failed lookup through the status instead of throwing. It follows
    // symbolic links, so a link to a folder is caught as a folder below.
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = "cannot read " + path + ": no such file";
        return false;
    }
    // Checked ahead of the open because on Linux fopen can open a folder for reading, and the
    // fault would then show up later as a bare read error.
    if (std::filesystem::is_directory(status)) {
        error = "cannot read " + path + ": it is a folder";
        return false;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t n;
    // Reads until nothing more comes and does not ask for the size first, so a pipe works as well
    // as a file. A short read is no end by itself; the loop goes on until fread returns 0.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, and ferror tells the two apart.
    // It has to be asked before fclose, after which the stream may no longer be used.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read " + path + ": read error";
        return false;
    }
    return true;
}

} // namespace brenna

namespace brenna {

namespace {

// Writes the bytes to an open file and closes it; false with the reason.
bool WriteAndClose(std::FILE *file, const std::string &bytes, std::string &reason)
{
    // An empty string is a good write of zero bytes and yields an empty file. The stream is closed
    // on every path through this function, so the caller must not close it again.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The flush stands before "&& ok" so that it runs even after a short write. It pushes buffered
    // bytes out now, which brings a full disk to light while its errno can still be picked up.
    ok = std::fflush(file) == 0 && ok;
    // Saved before fclose, which may overwrite errno with a value of its own.
    int error = ok ? 0 : errno;
    ok = std::fclose(file) == 0 && ok;
    // An earlier error wins over one from fclose. After a success throughout, errno may hold
    // something old, which does no harm because the value is used just when ok is false. EIO
    // stands in when no call left a reason.
    error = error ? error : errno;
    if (!ok)
        reason = std::strerror(error ? error : EIO);
    return ok;
}

} // namespace

// Takes one of three ways by what the path is: a folder is refused, an existing device or pipe is
// written directly, and a regular file or a new name is written beside its place and then renamed.
// On false, error names the path the user gave, not the temporary one.
bool WriteOutputFile(const std::string &path, const std::string &bytes, std::string &error)
{
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    std::string reason;
    if (std::filesystem::is_directory(status)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A device or a pipe takes the bytes itself; it is never replaced by a file.
        std::FILE *file = std::fopen(path.c_str(), "wb");
        // If the open failed, WriteAndClose is not run and reason stays empty, so the message
        // below takes errno instead. Otherwise the stream is already closed when this test is
        // done.
        if (!file || !WriteAndClose(file, bytes, reason)) {
            error = "cannot write " + path + ": " + (file ? reason : std::strerror(errno));
            return false;
        }
        return true;
    }
    // The bytes go to a file beside the name, which takes its name once written
    // whole: a failed write, flush or close leaves nothing under the name.
    std::string part = path + ".part" + std::to_string(getpid());
    // The temporary name carries the process id, as in "job.prn.part4321", so two runs writing the
    // same path do not share a file. It lies in the same folder as the target because rename
    // cannot move a file between file systems. Opening with "wb" also empties a leftover of the
    // same name.
    std::FILE *file = std::fopen(part.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The rename runs only after a complete write and close, and on POSIX it replaces an existing
    // file in one step, so a reader sees the old contents or the new ones and not a mixture.
    if (!WriteAndClose(file, bytes, reason) || std::rename(part.c_str(), path.c_str()) != 0) {
        // An empty reason means the writing went well and the rename failed, so errno is the
        // rename's. The message has to be built before the remove below, which can change errno.
        error = "cannot write " + path + ": " + (reason.empty() ? std::strerror(errno) : reason);
        // Clears the temporary file after either failure; whatever stood under the real name
        // before is still there unchanged.
        std::remove(part.c_str());
        return false;
    }
    return true;
}

} // namespace brenna
