// brenna ui show --printer NAME --page stamp [ID=VALUE...] [--script FILE]
// [--ok|--cancel] [--out FILE.png|DIR]: the Stamp tab, which no sheet holds,
// opened in a sheet of its own over the printer's document settings with the
// changes made to them first, as a document would hand them over; the user's
// script acts on it, a picture is taken, and after OK the stamp settings the
// sheet gives back are listed.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "itm_ids.h"
#include "pages/stp.h"
#include "plt/desktop.h"
#include "plt/text.h"
#include "plt/user.h"
#include "plt/window.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

// The PNG writer of brenna ui show (cmd_ui.cpp).
bool WritePicture(const std::string &file, const PltPicture &picture, std::string *reason);

namespace {

// The stamp settings listed after OK.
const WORD kStampItems[] = {ITEM_STAMP_NAME,         ITEM_STAMP_TEXT,
                            ITEM_STAMP_COLOR_CHOICE, ITEM_STAMP_COLOR,
                            ITEM_STAMP_FRAME,        ITEM_STAMP_ALIGNMENT,
                            ITEM_STAMP_FACE_NAME,    ITEM_STAMP_FONT_HEIGHT,
                            ITEM_STAMP_ESCAPEMENT_2, ITEM_STAMP_FIRST_PAGE_ONLY,
                            ITEM_STAMP_LIGHT,        ITEM_STAMP_REPEAT};

}  // namespace

int RunUiShowStamp(const std::string &printer, const std::vector<std::string> &changes, const std::string &userScript,
                   const std::string &finish, const std::string &out)
{
    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(printer, run, error))
        return Fail("ui show: " + error);
    if (finish == "apply")
        return Fail("ui show: the Stamp tab's sheet has no Apply button; close it with --ok or --cancel.", 2);
    LoadPrinterDocument(run);
    for (const std::string &change : changes) {
        ItemChange parsed;
        if (!ParseItemChange(change.c_str(), run.session, parsed, error))
            return Fail("ui show: " + error);
        if (!itm_SetItemValue(parsed.item, run.document.get(), run.device.get(), -1, parsed.type, &parsed.value))
            return Fail("ui show: setting " + std::to_string(parsed.item) + " does not take '" +
                        change.substr(change.find('=') + 1) + "'.");
    }
    std::string picture = out;
    if (!picture.empty() && (picture.size() < 4 || picture.substr(picture.size() - 4) != ".png")) {
        std::error_code ec;
        std::filesystem::create_directories(picture, ec);
        picture += "/page-" + std::to_string(STP_PAGE_STAMP) + ".png";
    }
    // The script's first "box" lines answer what the tab asks as it opens, before it shows.
    std::string opening, rest = userScript;
    while (rest.rfind("box ", 0) == 0) {
        size_t end = rest.find('\n');
        opening += rest.substr(0, end) + "\n";
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
    }
    std::string script = opening + "dialog " + std::to_string(STP_TEMPLATE_STAMP) + "\n" + rest;
    if (!rest.empty() && rest.back() != '\n')
        script += "\n";
    if (!picture.empty())
        script += "picture " + picture + "\n";
    script += finish == "ok" ? "ok\n" : "cancel\n";
    std::string why;
    if (!plt_SetDesktopScript(script, &why))
        return Fail("ui show: the script has a bad line: " + why + ".");
    plt_SetPictureWriter(WritePicture);
    plt_ClearMessageBoxLog();
    HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    auto result = std::make_unique<DocumentSettings>();
    INT answer = stp_RunStampSheet(owner, run.printer, (const DEVMODEW *)run.document.get(), result.get());
    plt_SetPictureWriter(nullptr);
    plt_DestroyTestWindow(owner);
    for (const PltMessageBox &box : plt_MessageBoxLog())
        std::printf("message: %s\n", plt_ToUtf8(box.text.c_str()).c_str());
    if (answer < 0)
        return Fail("ui show: the Stamp tab's sheet of " + printer + " did not open.");
    std::printf("page %d (stamp) of %s shown in a sheet of its own: %s\n", STP_PAGE_STAMP, printer.c_str(),
                answer == 1 ? "OK" : "Cancel");
    if (answer == 1)
        for (WORD item : kStampItems)
            std::printf("%u = %s\n", (unsigned)item,
                        SettingValueText(run.session, item, result.get(), run.device.get()).c_str());
    if (!picture.empty() && std::filesystem::exists(picture))
        std::printf("picture: %s\n", picture.c_str());
    return 0;
}

}  // namespace brenna
