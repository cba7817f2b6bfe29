// brenna ui credentials --printer NAME [--group 0|1] [ID=TEXT...] [--script FILE]
// [--ok|--cancel] [--out FILE.png]: the print-time credentials prompt over the
// printer's current settings, as the start of a document shows it, acted on
// as a user would: the group chosen with its radio button, each text typed
// into its field and the field left, the script's actions, then OK or Cancel.
// Prints the messages shown and what the prompt would store (secrets as one
// star a character); nothing is stored.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "dmv.h"
#include "events/evt_credentials.h"
#include "itm_ids.h"
#include "utl.h"
#include "uut.h"
#include "plt/desktop.h"
#include "plt/text.h"
#include "plt/user.h"
#include "plt/window.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace brenna {

// Credentials hands this to plt_SetPictureWriter just before the prompt runs and takes it out
// again right after, so the picture line that PromptScript adds for --out has a writer while the
// prompt is up.
bool WritePicture(const std::string &file, const PltPicture &picture, std::string *reason);

extern const char kUiHelp[];

namespace {

const char kUsage[] = "usage: brenna ui credentials --printer NAME [--group 0|1] [ID=TEXT...] [--script FILE] "
                      "[--ok|--cancel] [--out FILE.png]";

// What the command line asked for, before anything is opened. A group of -1 means the option was
// not given, script is a file name rather than its text, and an empty close leaves it to the
// script's own lines to close the prompt.
struct CredentialsOptions {
    std::string printer;
    int group = -1;
    // Kept in command line order, because the fields are typed in that order. The pointers lead
    // into the CredentialFieldRules table, so nothing here owns them.
    std::vector<std::pair<const CredentialFieldRule *, std::string>> typed;
    std::string script;
    std::string close;
    std::string out;
};

// A message box's text on one line.
std::string OneLine(const std::u16string &text)
{
    std::string line;
    // Going byte by byte is sound here: the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above, so none can be taken for a line break or a tab.
    for (char c : plt_ToUtf8(text.c_str())) {
        if (c == '\n' || c == '\r' || c == '\t') {
            // A run of breaks gives one space and leading breaks give none: "A", CR, LF, tab, "B"
            // becomes "A B".
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// The script of the showing: the group, the typed fields, the user's lines,
// the picture and the closing button.
std::string PromptScript(const CredentialsOptions &o, INT currentGroup, const std::string &userScript)
{
    std::string script = "dialog " + std::to_string(EVT_TEMPLATE_CREDENTIALS) + "\n";
    // The radio button is touched when the wanted group differs from the current one. With --group
    // 1 and current group 0 this adds "check 3553"; with -1 or an equal group it adds nothing.
    if (o.group >= 0 && o.group != currentGroup)
        script += o.group == 1 ? "check 3553\n" : "check 3552\n";
    for (const auto &typed : o.typed) {
        std::string id = std::to_string(typed.first->control);
        // An empty text: one character typed over the field's text, then taken back.
        script += typed.second.empty() ? "type " + id + " x\nkey back\n" : "type " + id + " " + typed.second + "\n";
        script += "tab\n";
    }
    script += userScript;
    // A user script may end without a line break; the picture or click line would then run into
    // its last line.
    if (!script.empty() && script.back() != '\n')
        script += "\n";
    // The picture comes before the closing click, while the prompt is still there to be painted.
    if (!o.out.empty())
        script += "picture " + o.out + "\n";
    if (o.close == "ok")
        script += "click " + std::to_string(EVT_ID_OK_BUTTON) + "\n";
    else if (o.close == "cancel")
        script += "click " + std::to_string(EVT_ID_CANCEL_BUTTON) + "\nbox ok\n";
    return script;
}

// One setting of the prompt as it would be stored: secrets (and the third
// field while it is masked) as one star a character.
void PrintStored(const CredentialsPrompt &prompt, const CredentialFieldRule &rule, bool masked)
{
    // The text is this function's to free, and it is overwritten before that. A null means the
    // setting could not be read.
    WCHAR *text = evt_ReadCredentialText(&prompt, &rule);
    std::string shown = text ? plt_ToUtf8(text) : "?";
    // The stars are counted from the wide text, not from its UTF-8 bytes, so an accented letter
    // gives one star and not two. An unreadable secret shows as an empty text, an unreadable plain
    // one as "?".
    if ((rule.flags & UUT_EDIT_SECRET) || masked)
        shown = std::string(text ? (size_t)lstrlenW(text) : 0, '*');
    if (text) {
        ZeroMemory(text, (size_t)lstrlenW(text) * sizeof(WCHAR));
        GlobalFree(text);
    }
    std::printf("  %u (%s): \"%s\"\n", (unsigned)rule.item, SettingName(prompt.model, rule.item).c_str(),
                shown.c_str());
}

// Reads a setting from the prompt's document and device settings as a number. A failed read gives
// 0, so callers cannot tell it from a stored 0.
INT ReadNumber(const CredentialsPrompt &prompt, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(item, prompt.document, prompt.device, &type, &size, &slot) != ITM_STATUS_OK)
        return 0;
    return itm_ReadIntValue(type, slot.bytes);
}

int Credentials(const CredentialsOptions &o)
{
    std::string error, userScript;
    if (!RootIsMade(error))
        return Fail("ui credentials: " + error);
    if (!o.script.empty() && !ReadInputFile(o.script, userScript, error))
        return Fail("ui credentials: " + error);
    // The user's lines are checked on their own first, so that the error can name the script file;
    // the whole script is handed over only later.
    std::string check = plt_CheckDesktopScript(userScript);
    if (!check.empty())
        return Fail("ui credentials: " + o.script + ": " + check + ".");
    PrinterDefaults run;
    if (!OpenPrinterDefaults(o.printer, run, error))
        return Fail("ui credentials: " + error);
    // The printer's current settings: its stored device settings and document settings.
    dmv_LoadDeviceSettings(run.printer, run.device.get(), run.session);
    LoadPrinterDocument(run);
    // The prompt points into run, which must outlive it. The last two members start at 0 and are
    // filled below, because ReadNumber needs the prompt itself to read from.
    CredentialsPrompt prompt = {run.printer, run.document.get(), run.device.get(), run.session, 0, 0};
    // The sense is turned round: a setting of 0, or one that cannot be read, gives mode 1, and any
    // other value gives 0.
    prompt.accountMode = ReadNumber(prompt, ITEM_ACCOUNT_MODE) == 0 ? 1 : 0;
    prompt.faxFlag = run.session && ddd_GetJobControlKind(run.session->mainFile) == 2 &&
                     ReadNumber(prompt, ITEM_FAX_AS_PRINTER) != 1;
    // Read before the script is built, since PromptScript compares --group with it.
    INT group = ReadNumber(prompt, ITEM_OWNER_FROM_INPUT) ? 1 : 0;
    std::string why;
    if (!plt_SetDesktopScript(PromptScript(o, group, userScript), &why))
        return Fail("ui credentials: " + why + ".");
    plt_SetPictureWriter(WritePicture);
    // Emptied so that the messages read back below are those of this showing.
    plt_ClearMessageBoxLog();
    HWND owner = plt_CreateTestWindow(nullptr, nullptr);
    if (owner)
        ShowWindow(owner, SW_SHOW);
    // A negative answer means the prompt was not shown and 0 that it was cancelled; anything else
    // goes on to print the values.
    INT answer = evt_RunCredentialsPrompt(owner, &prompt);
    plt_SetPictureWriter(nullptr);
    if (owner)
        DestroyWindow(owner);
    // Looked at before the answer, so that a script line that failed is reported itself and not
    // through what followed from it.
    for (const PltDesktopEvent &e : plt_DesktopTrouble())
        if (e.kind == "action-failed" || e.kind == "bad-line")
            return Fail("ui credentials: " + e.text + ".");
    if (answer < 0)
        return Fail("ui credentials: the prompt (template 3550) cannot be shown.");
    if (!o.out.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(o.out, ec))
            return Fail("ui credentials: no picture was written to " + o.out + ".");
        std::printf("picture: %s\n", o.out.c_str());
    }
    // The messages shown; any but the notice of a cancelled prompt is a refused entry.
    WCHAR notice[256] = {0};
    utl_LoadResourceString(EVT_STR_CANCEL_NOTICE, notice, 256);
    // Keeps the first message that is not the cancel notice. One such message makes the command
    // fail, even if a later entry was accepted.
    std::string refused;
    for (const PltMessageBox &box : plt_MessageBoxLog()) {
        std::string line = OneLine(box.text);
        std::printf("message: %s\n", line.c_str());
        if (box.text != std::u16string((const char16_t *)notice) && refused.empty())
            refused = line;
    }
    if (!refused.empty())
        return Fail("ui credentials: refused: " + refused);
    if (answer == 0) {
        std::printf("cancelled: nothing would be stored\n");
        return 0;
    }
    // Read afresh rather than taken from group, because the showing may have changed the choice.
    INT chosen = ReadNumber(prompt, ITEM_OWNER_FROM_INPUT) ? 1 : 0;
    // Which setting masks the third field depends on the account mode worked out above.
    bool thirdMasked = ReadNumber(prompt, prompt.accountMode ? ITEM_CREDENTIALS_MASK_THIRD : ITEM_CREDENTIALS_MASK);
    std::printf("would store (group %d):\n", chosen);
    for (const CredentialFieldRule &rule : CredentialFieldRules)
        PrintStored(prompt, rule, rule.control == EVT_ID_THIRD && thirdMasked);
    return 0;
}

} // namespace

int RunUiCredentials(int argc, char **argv)
{
    CredentialsOptions o;
    // A pass of its own, so --help wins wherever it stands, even after a faulty option or in the
    // place of another option's value.
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s", kUiHelp);
            return 0;
        }
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        bool value = i + 1 < argc;
        if (a == "--printer" && value) {
            o.printer = argv[++i];
        } else if (a == "--group" && value) {
            std::string g = argv[++i];
            if (g != "0" && g != "1")
                return Fail("ui credentials: --group takes 0 or 1.\n" + std::string(kUsage), 2);
            o.group = g == "1" ? 1 : 0;
        } else if (a == "--script" && value) {
            o.script = argv[++i];
        } else if (a == "--out" && value) {
            o.out = argv[++i];
        } else if (a == "--ok" || a == "--cancel") {
            // A second closing option is refused even when it repeats the first.
            if (!o.close.empty())
                return Fail("ui credentials: give one of --ok and --cancel.\n" + std::string(kUsage), 2);
            o.close = a.substr(2);
        } else if (a.rfind("--", 0) != 0 && a.find('=') != std::string::npos) {
            // The first equals sign splits the argument, so a text may hold more of them:
            // "5174=a=b" types "a=b" into the field of 5174.
            std::string id = a.substr(0, a.find('='));
            WORD item = 0;
            std::string error;
            if (!ParseItemId(id.c_str(), item, error))
                return Fail("ui credentials: " + error + "\n" + kUsage, 2);
            const CredentialFieldRule *rule = nullptr;
            for (const CredentialFieldRule &r : CredentialFieldRules)
                if (r.item == item)
                    rule = &r;
            if (!rule)
                return Fail("ui credentials: setting " + std::to_string(item) +
                                " has no field in the prompt; the fields are 5174, 5175, 5176, 5184 and 5185.\n" +
                                kUsage,
                            2);
            std::string text = a.substr(a.find('=') + 1);
            // The text becomes part of one script line; a line break in it would make the rest a
            // script line of its own.
            if (text.find('\n') != std::string::npos)
                return Fail("ui credentials: a typed text is one line.\n" + std::string(kUsage), 2);
            o.typed.push_back({rule, text});
        } else {
            return Fail("ui credentials: unknown or incomplete option '" + a + "'.\n" + kUsage, 2);
        }
    }
    if (o.printer.empty())
        return Fail(std::string("ui credentials: --printer NAME is needed.\n") + kUsage, 2);
    // The length test comes first because size() - 4 would wrap round for a shorter name. The
    // comparison is case-sensitive, so "a.PNG" is refused.
    if (!o.out.empty() && (o.out.size() < 4 || o.out.compare(o.out.size() - 4, 4, ".png") != 0))
        return Fail(std::string("ui credentials: --out takes a FILE.png.\n") + kUsage, 2);
    return Credentials(o);
}

} // namespace brenna
