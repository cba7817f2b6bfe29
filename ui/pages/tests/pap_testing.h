// The fixture of the page tests that open a sub-dialog of the sample
// printer's document sheet from its tab (pap_subdialog_testing.h).
#pragma once

#include "pages/tests/bas_testing.h"

#include "pages/tests/pap_subdialog_testing.h"

#include <functional>
#include <string>

namespace paptests {

class SubDialogFixture : public bastests::PagesFixture {
protected:
    // Opens page from its tab with the script (its "dialog TEMPLATE" line
    // added) as OpenSubDialog does, on the fixture's printer and owner.
    INT_PTR OpenFromTab(INT page, const std::string &script, bool userDefaultSheet = false,
                        SettingsCopy *changed = nullptr, DWORD unit = PGE_UNIT_MM,
                        const std::function<void(SettingsCopy &)> &prepare = {},
                        const std::function<void()> &armed = {})
    {
        return OpenSubDialog(Printer(), Owner(), page, script, userDefaultSheet, changed, unit, prepare, armed);
    }
};

}  // namespace paptests
