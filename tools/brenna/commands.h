// The table of brenna's subcommands; each lives in its own file cmd_<name>.cpp.
#pragma once

#include <string>
#include <vector>

namespace brenna {

struct Command {
    const char *name;     // first word on the command line ("root", "printer", "demo")
    const char *summary;  // one line for the usage text
    int (*run)(int argc, char **argv);  // arguments after the name; answers the exit status
};

const Command *FindCommand(const char *name);
const char *Usage();

// Prints "brenna: <message>" on standard error and answers exit status 1.
int Fail(const std::string &message);

// model session: a model description as the driver's session sees it (cmd_model_session.cpp).
int RunModelSession(int argc, char **argv);

// The page-description library's file name for a printer's model (from model
// string 12, cmd_pdl.cpp); "" with an error when it names none.
std::string PdlLibraryOfPrinter(void *printer, std::string &error);

} // namespace brenna
