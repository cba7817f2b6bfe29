// Labels with access keys, from resource strings or the model's names.
#include "uut_label.h"

#include "ddd_session.h"
#include "engine/pge.h"
#include "utl.h"

namespace {

// Longest label text, mnemonic string and suffix taken.
const int kTextChars = 128;
const int kPartChars = 16;

// The resource string id into buffer (capacity units, at least 1); FALSE for
// UUT_NO_STRING or a string that cannot be loaded.
BOOL LoadPart(HMODULE resources, INT id, LPWSTR buffer, int capacity)
{
    buffer[0] = 0;
    if (id == UUT_NO_STRING || id < 0 || id > 0xFFFF)
        return FALSE;
    return LoadStringW((HINSTANCE)resources, (UINT)id, buffer, capacity) > 0;
}

// One character folded to upper case.
WCHAR Upper(WCHAR c)
{
    WCHAR text[2] = {c, 0};
    CharUpperBuffW(text, 1);
    return text[0];
}

// Appends text to label (UUT_LABEL_CHARS units), cutting what does not fit.
void Append(LPWSTR label, int *length, LPCWSTR text)
{
    for (; text && *text && *length < UUT_LABEL_CHARS - 1; ++text)
        label[(*length)++] = *text;
    label[*length] = 0;
}

}  // namespace

DWORD uut_ComposeLabel(LPWSTR label, LPCWSTR text, LPCWSTR mnemonic, LPCWSTR marker, LPCWSTR suffix, LPCWSTR extra)
{
    if (!label || !text)
        return 0;
    // The letter after the marker's first occurrence in the mnemonic string.
    WCHAR letter = 0;
    int markerLength = marker ? lstrlenW(marker) : 0;
    if (mnemonic && markerLength > 0) {
        for (const WCHAR *p = mnemonic; *p && !letter; ++p) {
            int k = 0;
            while (k < markerLength && p[k] == marker[k])
                ++k;
            if (k == markerLength)
                letter = p[markerLength];
        }
    }

    int length = 0;
    BOOL placed = FALSE;
    label[0] = 0;
    for (int i = 0; text[i] && i < kTextChars && length < UUT_LABEL_CHARS - 1; ++i) {
        if (!placed && letter && Upper(text[i]) == Upper(letter)) {
            label[length++] = TEXT('&');
            placed = TRUE;
            if (length >= UUT_LABEL_CHARS - 1)
                break;
        }
        label[length++] = text[i];
    }
    label[length] = 0;
    Append(label, &length, extra);
    if (!placed)
        Append(label, &length, mnemonic);
    Append(label, &length, suffix);
    return 1;
}

DWORD uut_BuildLabelFromText(HMODULE resources, LPWSTR label, LPCWSTR text, INT mnemonicId, INT suffixId,
                             LPCWSTR extra)
{
    WCHAR mnemonic[kPartChars + 1], suffix[kPartChars + 1], marker[kPartChars + 1];
    BOOL hasMnemonic = LoadPart(resources, mnemonicId, mnemonic, kPartChars + 1);
    LoadPart(resources, suffixId, suffix, kPartChars + 1);
    LoadPart(resources, UUT_IDS_MNEMONIC_MARKER, marker, kPartChars + 1);
    return uut_ComposeLabel(label, text, hasMnemonic ? mnemonic : nullptr, marker, suffix, extra);
}

DWORD uut_LoadSubstitutedString(HMODULE resources, LPWSTR label, INT stringId, INT mnemonicId, INT suffixId,
                                LPCWSTR extra)
{
    if (!label)
        return 0;
    label[0] = 0;
    WCHAR text[kTextChars + 1];
    if (!LoadPart(resources, stringId, text, kTextChars + 1))
        return 0;
    return uut_BuildLabelFromText(resources, label, text, mnemonicId, suffixId, extra);
}

DWORD uut_BuildItemLabel(HWND page, LPWSTR label, WORD item, INT mnemonicId, INT suffixId, LPCWSTR extra)
{
    if (!label)
        return 0;
    label[0] = 0;
    ModelSession *model = pge_GetWindowModelData(page);
    if (!model)
        return 0;
    const WCHAR *name = nullptr;
    FeatureRecord *record = nullptr;
    WORD error = 0;
    DWORD result = 0;
    if (ddd_GetFeatureInfo(model, item, nullptr, nullptr, &name, &record, &error) && name)
        result = uut_BuildLabelFromText(utl_ResourceModule(), label, name, mnemonicId, suffixId, extra);
    ddd_ReleaseRecord(record);
    return result;
}
