// The sample document's pages ("brenna print --sample") as enhanced
// metafiles, from which tools/bench/sample/make_sample_pdf.sh has LibreOffice
// make the PDF that the end-to-end benchmark's Ghostscript column renders.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Writes the sample's pages in order as FOLDER/sample-N.emf (N from 1), each
// drawing call of its script as the record a metafile device context writes
// for it, in the device units of dc (a 600-dpi printer device context of the
// sample's portrait paper) with the paper's corner as the page's; text carries
// the advances dc's fonts give it. The written paths go to files; false with
// the reason for a call the writer does not take or a file it cannot write.
bool WriteSampleMetafiles(HDC dc, const std::string &folder, std::vector<std::string> &files, std::string &error);
