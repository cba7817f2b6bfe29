// The document events of "brenna print": the printer's configuration module
// is served to the GDI host through a watcher that answers the module's
// questions as the command line says (the shared-printer confirmation, the
// credentials prompt's script) and, when asked, prints each event with its
// answer, the escapes it sent decoded and the drawing calls it made.
#pragma once

#include <windows.h>

#include <string>

namespace brenna {

struct EventWatch {
    bool show = false;         // print each event (--events)
    std::string confirm;       // the confirmation's button: "ok", "cancel" or "" (unanswered)
    std::string promptScript;  // the credentials prompt's actions (a desktop script's lines), "" none given
    bool prompted = false;     // promptScript was given (--script)
    std::string failed;        // the first event that answered -1, by name
};

// Serves the events of the printer's configuration module through the watch
// until StopEventWatch, with the escapes' bytes logged; false with a one-line
// reason when the printer names no configuration module.
bool StartEventWatch(HANDLE printer, EventWatch *watch, std::string &error);
void StopEventWatch();

// A job header's bytes with the control characters shown as <ESC>, <CR>,
// <LF> or <0xNN>, one output line for each LF (brenna jobheader's form).
std::string VisibleControls(const std::string &bytes);

} // namespace brenna
