// Fuzz target of the print-time credentials prompt: a text put into one of its
// five fields (stored while typing) and the field left, on the colour
// sample's settings. Byte 0 picks the code page (bit 0: 932, else 1252), the
// field (bits 1-3, modulo 5), whether the field is left (bit 4) and the group
// shown (bit 5); the rest is the text in the code page. Nothing may crash or
// read past a text; a refused value is never stored (the setting keeps what
// it held), a stored value always fits its setting and a secret is never
// stored in clear.
#include "events/evt_credentials.h"

#include "pge_testing.h"
#include "scr.h"
#include "utl.h"
#include "plt/root.h"
#include "plt/user.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "credentials_fuzz: %s\n", what);
    std::abort();
}

struct Harness {
    pgetest::PageWorld world;
    SettingsCopy copy = {};
    CredentialsPrompt prompt = {};
    bool open = false;
};

Harness &World()
{
    static Harness h;
    if (!h.open) {
        std::string why;
        if (!pgetest::MakeBenchRoot("credentials_fuzz") || !h.world.Open(nullptr, &why) ||
            !pgetest::LoadPrinterSettings(h.world.Printer(), h.world.Sheet()->model, &h.copy)) {
            std::fprintf(stderr, "credentials_fuzz: the printer's settings cannot be had: %s\n", why.c_str());
            std::abort();
        }
        h.prompt = {h.world.Printer(), h.copy.document, h.copy.device, h.world.Sheet()->model, 0, 1};
        h.open = true;
    }
    return h;
}

// A setting's stored text, or "?" when it cannot be read.
std::u16string Stored(Harness &h, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(item, h.copy.document, h.copy.device, &type, &size, &slot) != 0 || type != ITEM_TYPE_STRING ||
        !slot.pointer)
        return u"?";
    const char16_t *text = (const char16_t *)slot.pointer;
    size_t n = 0;
    while (n < size / 2 && text[n])
        n++;
    return std::u16string(text, n);
}

// The field's text as the rule takes it: at most its characters.
std::u16string Limited(const std::vector<WCHAR> &typed, DWORD maxChars)
{
    std::u16string text;
    for (size_t i = 0; typed[i] && text.size() < maxChars; i++)
        text += (char16_t)typed[i];
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Harness &h = World();
    BYTE control = data[0];
    if (!plt_SetSetting("acp", (control & 1) ? "932" : "1252"))
        Die("the code page cannot be set");
    const CredentialFieldRule &rule = CredentialFieldRules[((control >> 1) & 7) % EVT_CREDENTIAL_FIELDS];
    bool leave = (control & 0x10) != 0;
    // Start from the model's defaults, the group of the field's or the other.
    if (!evt_CommitCredentials(&h.prompt, EVT_COMMIT_ALL))
        Die("the defaults cannot be written");
    ValueSlot group = {};
    group.bytes[0] = (control & 0x20) ? 1 : 0;
    itm_SetValue(ITEM_OWNER_FROM_INPUT, h.copy.document, h.copy.device, ITEM_TYPE_BYTE, 1, &group);
    HWND dialog = CreateDialogParamW((HINSTANCE)utl_GetResourceModule(), MAKEINTRESOURCEW(EVT_TEMPLATE_CREDENTIALS),
                                     nullptr, evt_CredentialsDialogProc, (LPARAM)&h.prompt);
    if (!dialog)
        Die("the prompt cannot be opened");
    std::u16string before = Stored(h, rule.item);
    std::string bytes((const char *)data + 1, size - 1);
    std::vector<WCHAR> typed(bytes.size() + 1, 0);
    if (!bytes.empty())
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), typed.data(), (int)bytes.size());
    std::u16string text = Limited(typed, rule.maxChars);
    WCHAR *expected = nullptr;
    INT typing = evt_CheckCredentialText(&h.prompt, &rule, (LPCWSTR)text.c_str(), 0, &expected);
    // Putting the text into the field sends EN_CHANGE: the store while typing.
    SetDlgItemTextW(dialog, rule.control, (LPCWSTR)text.c_str());
    std::u16string afterTyping = Stored(h, rule.item);
    if (typing != EVT_CREDENTIAL_VALID && afterTyping != before)
        Die("a text refused while typing was stored");
    if (typing == EVT_CREDENTIAL_VALID && expected && afterTyping != (const char16_t *)expected)
        Die("a text taken while typing was not stored as its stored form");
    GlobalFree(expected);
    if (leave) {
        INT left = evt_CheckCredentialOnLeave(dialog, &h.prompt, rule.control);
        std::u16string afterLeaving = Stored(h, rule.item);
        if (left == 0 && afterLeaving != before)
            Die("a value refused on leaving was stored");
        plt_PumpMessages();
    }
    std::u16string now = Stored(h, rule.item);
    WORD kind = 0;
    if ((now.size() + 1) * 2 > itm_EntryFieldSize(itm_FindEntry(rule.item, &kind)))
        Die("a stored value does not fit its setting");
    if ((rule.flags & UUT_EDIT_SECRET) && !now.empty() && now == text)
        Die("a secret was stored in clear");
    DestroyWindow(dialog);
    plt_ClearMessageBoxLog();
    plt_ClearDesktopLog();
    return 0;
}
