// Model compiler: a readable YAML model source becomes a model description
// (one file, or a main file and its linked file) through the model builder;
// a model description is shown field by field, or checked record by record,
// through the core's reader so that both show what the driver sees.
#pragma once

#include "ddd.h"
#include "mbd.h"

#include <string>
#include <vector>

// Where a source fault lies: 1-based line and column, 0 when not known.
struct MdcError {
    int line = 0;
    int column = 0;
    std::string message;
};

// A string-resource module named by a source, to be written beside the model.
struct MdcResourceModule {
    std::string fileName;
    MbdBytes bytes;
};

// As mdc_CompileText, also answering the string-resource modules of the
// source's resources section.
bool mdc_CompileTextWithResources(const std::string &text, const std::string &outputName, MbdModel &model,
                                  std::vector<MdcResourceModule> &resources, std::vector<std::string> &warnings,
                                  MdcError &error);

// Compiles YAML source text into a model. outputName names the main file when
// the source does not (its header file name). Warnings (record ids that differ
// from their table positions, ids given twice) are added to warnings.
bool mdc_CompileText(const std::string &text, const std::string &outputName, MbdModel &model,
                     std::vector<std::string> &warnings, MdcError &error);

// Reads a host file whole; false when it cannot be read.
bool mdc_ReadHostFile(const std::string &path, std::string &bytes);

// The pair of loaded files of one model, read from host files: the main file
// and, when its header names one, the linked file beside it (name matched
// without regard to case, as on Windows).
struct MdcModelFiles {
    ModelFile main{};
    ModelFile linked{};
    std::string mainPath;
    std::string linkedPath;  // empty when there is none
};

// Loads the model as the reader's open does (extension, format version, linked
// file); answers the reader's status and a reason when it fails.
WORD mdc_OpenHostModel(const std::string &path, MdcModelFiles &files, std::string &reason);
// Closes both files.
void mdc_CloseHostModel(MdcModelFiles &files);

// Names of header fields 1..39 (index = key), shared by the dump and the source.
extern const char *const mdc_FieldNames[40];

// Text of every header field and record of an open model; json selects the
// JSON form (header fields by key, records by type and id).
std::string mdc_DumpModel(MdcModelFiles &files, bool json);

// One fault of a model file: which file, the offset where reading stopped and
// what was being read.
struct MdcFault {
    std::string file;   // "main" or "linked"
    DWORD offset = 0;   // byte offset in that file
    WORD status = 0;    // the reader's status
    std::string what;   // what was being read
};

// Reads every header field and every record (both parse modes, every option of
// every feature, every value array named by a value) of the model at path;
// answers false with the first fault. records counts the records read.
bool mdc_CheckModel(const std::string &path, MdcFault &fault, unsigned &records);
