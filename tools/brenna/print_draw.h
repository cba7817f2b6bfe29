// The drawing calls of "brenna print"'s script: one GDI call a line with its
// arguments, played on the page's device context as an application makes them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace brenna {

// One drawing call of a script: its name, its arguments and its line.
struct DrawCall {
    std::string name;
    std::vector<std::string> args;
    int line = 0;
};

// Whether word names a drawing call.
bool IsDrawCall(const std::string &word);
// Checks a call's arguments; false with "line N: ..." for a call that cannot be read.
bool CheckDrawCall(const DrawCall &call, std::string &error);

// The objects a script made, by number ($1, $2, ... in the order made).
struct DrawObjects {
    std::vector<HGDIOBJ> made;
    ~DrawObjects();
};

// Plays a call on the device context; false with "line N: NAME (error E)".
bool PlayDrawCall(HDC dc, const DrawCall &call, DrawObjects &objects, std::string &error);

// The lines of the sample document's page of shapes.
const char *SampleShapesPage();
// The script of the sample's pages of lines, curves and fills, and of its
// landscape page (a reset to landscape before it); print_sample.cpp.
const char *SampleDrawingPages();
const char *SampleLandscapePage();
// The help text of the drawing calls.
extern const char kDrawCallsHelp[];

} // namespace brenna
