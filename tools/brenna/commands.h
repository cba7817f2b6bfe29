// The table of brenna's subcommands; each lives in its own file cmd_<name>.cpp.
#pragma once

#include <string>
#include <vector>

struct PgfImage;
struct PxrPage;

namespace brenna {

struct Command {
    const char *name;     // first word on the command line ("root", "printer", "demo")
    const char *summary;  // one line for the usage text
    const char *help;     // the command's usage with every option and the exit statuses
    int (*run)(int argc, char **argv);  // arguments after the name; answers the exit status
};

const Command *FindCommand(const char *name);
const char *Usage();
// The version of the command and the driver it installs.
const char *Version();

// Prints the error line "brenna: CMD: <message>." on standard error and answers
// the status (1 unless given). Every error reads the same whichever command
// gives it: the command's name first (added when the message does not start
// with it), a full stop at the end of the first line, no control characters in
// it; a message that is only a usage becomes "CMD: unknown or missing arguments."
// with the usage on the lines after it.
int Fail(const std::string &message, int status = 1);

// Names the running command for Fail ("print", "settings check"); main sets it.
void SetCommandName(const std::string &name);

// The one wording of a printer that is not installed.
std::string NoPrinter(const std::string &name);

// Opens the named printer of the system root into *printer; false with
// NoPrinter's line, or the spooler's error, otherwise.
bool OpenNamedPrinter(const std::string &name, void **printer, std::string &error);

// The one line every command gives for a system root that "root init" did not make.
extern const char kNoRootMessage[];
// True when BRENNA_ROOT names a folder that "root init" made (it holds the
// root's system settings); false with kNoRootMessage otherwise. Commands that
// use the root check this before they write anything into it.
bool RootIsMade(std::string &error);

// Reads a whole input file; false with a one-line reason naming it when it is
// missing, a folder or not readable.
bool ReadInputFile(const std::string &path, std::string &bytes, std::string &error);

// Writes a whole output file: a file only once every byte is written, flushed
// and closed (else nothing is left under its name), a device or pipe directly;
// false with "cannot write PATH: reason".
bool WriteOutputFile(const std::string &path, const std::string &bytes, std::string &error);

// The name of the linked file that a model description's header names ("" for
// none or a file too short to have a header); false with an error line when the
// name is not a plain file name.
bool LinkedFileOf(const std::string &model, std::string &linked, std::string &error);

// What the driver's DrvDeviceCapabilities answers for a capability index on
// the printer's default settings with no output buffer (cmd_caps.cpp); -1
// with an error line when the printer, its model or its defaults cannot be opened.
int PrinterCapability(const std::string &printer, unsigned short index, std::string &error);

// The jobs the spooler lists for a printer, by its name, also once it was
// removed (cmd_jobs.cpp).
unsigned JobsListedForPrinter(const std::string &printer);

// model session: a model description as the driver's session sees it (cmd_model_session.cpp).
int RunModelSession(int argc, char **argv);

// The page-description library's file name for a printer's model (from model
// string 12, cmd_pdl.cpp); "" with an error when it names none.
std::string PdlLibraryOfPrinter(void *printer, std::string &error);

// One page read from a PCL XL job stream, the number-th, written as
// folder/pageNNNN.png (cmd_pdl.cpp): its RGB image, its file name and its line
// ("page 1: 4961 x 7016 dots, 24-bit -> page0001.png"); false with why.
bool WritePclXlPage(const PxrPage &page, size_t number, const std::string &folder, PgfImage &image,
                    std::string &name, std::string &line, std::string &why);

// The fax list file of "print --fax-list" as an HFAX001 block with its
// recipient count; false with "line N: ..." for a line that cannot be read
// (cmd_fax.cpp). StoreFaxList keeps a block as the printer's "FaxSendList".
bool BuildFaxList(const std::string &text, std::vector<unsigned char> &block, unsigned short &count,
                  std::string &error);
bool StoreFaxList(const std::string &printerName, const std::vector<unsigned char> &block, std::string &error);

// Prints a message box's text a line each, as "    | LINE" (cmd_ui.cpp).
void PrintBoxText(const std::u16string &text);

} // namespace brenna
