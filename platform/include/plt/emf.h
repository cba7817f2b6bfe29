// Control interface of enhanced metafiles: the records of a metafile's bytes
// as a person reads them, checked as playback checks them.
#pragma once

#include "win_base.h"

#include <string>
#include <vector>

// One line a record, "OFFSET KIND ARGUMENTS", up to the end-of-file record.
// False at the first damaged record (or bytes that do not begin with a
// header) with *error "OFFSET KIND: what is wrong"; the lines before it stay.
bool plt_EmfDump(const std::vector<BYTE> &bytes, std::vector<std::string> *lines, std::string *error);
