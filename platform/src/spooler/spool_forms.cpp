// Forms: the built-in table (form n is DMPAPER value n) and the user forms,
// kept in printers/forms.conf as one "form=name|cx|cy|left|top|right|bottom|flags" line each.
#include "spool_internal.h"

#include "plt/root.h"

#include <cstdio>
#include <cstring>

using namespace spl;

namespace {

// Answers the winspool form calls by joining a fixed table with the forms held in a text store.
// Reads go through LoadForms, which hands out a shared, constant snapshot from g_forms, and
// PackInto lays it out in the caller's buffer. The changing calls check the handle and arguments,
// take RootLock, load a copy of the user forms with an exact read, edit it and give it to
// SaveUserForms, which rewrites the whole file and refreshes the cache. The lock has to span both
// load and save, or two writers could each lose the other's change. Adding, changing or deleting
// under a built-in name is refused.
struct BuiltinForm {
    const WCHAR *name;
    // Letter, for example, is 8.5 inches wide: 8.5 * 25.4 mm = 215.9 mm, stored as 215900.
    LONG cx, cy;  // thousandths of a millimetre
};

// The standard forms in DMPAPER order, sizes as Windows gives them.
const BuiltinForm kBuiltinForms[] = {
    {TEXT("Letter"), 215900, 279400},                          // 1
    {TEXT("Letter Small"), 215900, 279400},                    // 2
    {TEXT("Tabloid"), 279400, 431800},                         // 3
    {TEXT("Ledger"), 431800, 279400},                          // 4
    {TEXT("Legal"), 215900, 355600},                           // 5
    {TEXT("Statement"), 139700, 215900},                       // 6
    {TEXT("Executive"), 184150, 266700},                       // 7
    {TEXT("A3"), 297000, 420000},                              // 8
    {TEXT("A4"), 210000, 297000},                              // 9
    {TEXT("A4 Small"), 210000, 297000},                        // 10
    {TEXT("A5"), 148000, 210000},                              // 11
    {TEXT("B4 (JIS)"), 257000, 364000},                        // 12
    {TEXT("B5 (JIS)"), 182000, 257000},                        // 13
    {TEXT("Folio"), 215900, 330200},                           // 14
    {TEXT("Quarto"), 215000, 275000},                          // 15
    {TEXT("10x14"), 254000, 355600},                           // 16
    {TEXT("11x17"), 279400, 431800},                           // 17
    {TEXT("Note"), 215900, 279400},                            // 18
    {TEXT("Envelope #9"), 98425, 225425},                      // 19
    {TEXT("Envelope #10"), 104775, 241300},                    // 20
    {TEXT("Envelope #11"), 114300, 263525},                    // 21
    {TEXT("Envelope #12"), 120650, 279400},                    // 22
    {TEXT("Envelope #14"), 127000, 292100},                    // 23
    {TEXT("C size sheet"), 431800, 558800},                    // 24
    {TEXT("D size sheet"), 558800, 863600},                    // 25
    {TEXT("E size sheet"), 863600, 1117600},                   // 26
    {TEXT("Envelope DL"), 110000, 220000},                     // 27
    {TEXT("Envelope C5"), 162000, 229000},                     // 28
    {TEXT("Envelope C3"), 324000, 458000},                     // 29
    {TEXT("Envelope C4"), 229000, 324000},                     // 30
    {TEXT("Envelope C6"), 114000, 162000},                     // 31
    {TEXT("Envelope C65"), 114000, 229000},                    // 32
    {TEXT("Envelope B4"), 250000, 353000},                     // 33
    {TEXT("Envelope B5"), 176000, 250000},                     // 34
    {TEXT("Envelope B6"), 176000, 125000},                     // 35
    {TEXT("Envelope"), 110000, 230000},                        // 36
    {TEXT("Envelope Monarch"), 98425, 190500},                 // 37
    {TEXT("6 3/4 Envelope"), 92075, 165100},                   // 38
    {TEXT("US Std Fanfold"), 377825, 279400},                  // 39
    {TEXT("German Std Fanfold"), 215900, 304800},              // 40
    {TEXT("German Legal Fanfold"), 215900, 330200},            // 41
    {TEXT("B4 (ISO)"), 250000, 353000},                        // 42
    {TEXT("Japanese Postcard"), 100000, 148000},               // 43
    {TEXT("9x11"), 228600, 279400},                            // 44
    {TEXT("10x11"), 254000, 279400},                           // 45
    {TEXT("15x11"), 381000, 279400},                           // 46
    {TEXT("Envelope Invite"), 220000, 220000},                 // 47
    {TEXT("Reserved48"), 1000, 1000},                          // 48
    {TEXT("Reserved49"), 1000, 1000},                          // 49
    {TEXT("Letter Extra"), 241300, 304800},                    // 50
    {TEXT("Legal Extra"), 241300, 381000},                     // 51
    {TEXT("Tabloid Extra"), 296926, 457200},                   // 52
    {TEXT("A4 Extra"), 235458, 322326},                        // 53
    {TEXT("Letter Transverse"), 215900, 279400},               // 54
    {TEXT("A4 Transverse"), 210000, 297000},                   // 55
    {TEXT("Letter Extra Transverse"), 235585, 304800},         // 56
    {TEXT("Super A"), 227000, 356000},                         // 57
    {TEXT("Super B"), 305000, 487000},                         // 58
    {TEXT("Letter Plus"), 215900, 322326},                     // 59
    {TEXT("A4 Plus"), 210000, 330000},                         // 60
    {TEXT("A5 Transverse"), 148000, 210000},                   // 61
    {TEXT("B5 (JIS) Transverse"), 182000, 257000},             // 62
    {TEXT("A3 Extra"), 322000, 445000},                        // 63
    {TEXT("A5 Extra"), 174000, 235000},                        // 64
    {TEXT("B5 (ISO) Extra"), 201000, 276000},                  // 65
    {TEXT("A2"), 420000, 594000},                              // 66
    {TEXT("A3 Transverse"), 297000, 420000},                   // 67
    {TEXT("A3 Extra Transverse"), 322000, 445000},             // 68
    {TEXT("Japanese Double Postcard"), 200000, 148000},        // 69
    {TEXT("A6"), 105000, 148000},                              // 70
    {TEXT("Japanese Envelope Kaku #2"), 240000, 332000},       // 71
    {TEXT("Japanese Envelope Kaku #3"), 216000, 277000},       // 72
    {TEXT("Japanese Envelope Chou #3"), 120000, 235000},       // 73
    {TEXT("Japanese Envelope Chou #4"), 90000, 205000},        // 74
    {TEXT("Letter Rotated"), 279400, 215900},                  // 75
    {TEXT("A3 Rotated"), 420000, 297000},                      // 76
    {TEXT("A4 Rotated"), 297000, 210000},                      // 77
    {TEXT("A5 Rotated"), 210000, 148000},                      // 78
    {TEXT("B4 (JIS) Rotated"), 364000, 257000},                // 79
    {TEXT("B5 (JIS) Rotated"), 257000, 182000},                // 80
    {TEXT("Japanese Postcard Rotated"), 148000, 100000},       // 81
    {TEXT("Double Japan Postcard Rotated"), 148000, 200000},   // 82
    {TEXT("A6 Rotated"), 148000, 105000},                      // 83
    {TEXT("Japan Envelope Kaku #2 Rotated"), 332000, 240000},  // 84
    {TEXT("Japan Envelope Kaku #3 Rotated"), 277000, 216000},  // 85
    {TEXT("Japan Envelope Chou #3 Rotated"), 235000, 120000},  // 86
    {TEXT("Japan Envelope Chou #4 Rotated"), 205000, 90000},   // 87
    {TEXT("B6 (JIS)"), 128000, 182000},                        // 88
    {TEXT("B6 (JIS) Rotated"), 182000, 128000},                // 89
    {TEXT("12x11"), 304800, 279400},                           // 90
    {TEXT("Japan Envelope You #4"), 105000, 235000},           // 91
    {TEXT("Japan Envelope You #4 Rotated"), 235000, 105000},   // 92
    {TEXT("PRC 16K"), 146000, 215000},                         // 93
    {TEXT("PRC 32K"), 97000, 151000},                          // 94
    {TEXT("PRC 32K(Big)"), 97000, 151000},                     // 95
    {TEXT("PRC Envelope #1"), 102000, 165000},                 // 96
    {TEXT("PRC Envelope #2"), 102000, 176000},                 // 97
    {TEXT("PRC Envelope #3"), 125000, 176000},                 // 98
    {TEXT("PRC Envelope #4"), 110000, 208000},                 // 99
    {TEXT("PRC Envelope #5"), 110000, 220000},                 // 100
    {TEXT("PRC Envelope #6"), 120000, 230000},                 // 101
    {TEXT("PRC Envelope #7"), 160000, 230000},                 // 102
    {TEXT("PRC Envelope #8"), 120000, 309000},                 // 103
    {TEXT("PRC Envelope #9"), 229000, 324000},                 // 104
    {TEXT("PRC Envelope #10"), 324000, 458000},                // 105
    {TEXT("PRC 16K Rotated"), 215000, 146000},                 // 106
    {TEXT("PRC 32K Rotated"), 151000, 97000},                  // 107
    {TEXT("PRC 32K(Big) Rotated"), 151000, 97000},             // 108
    {TEXT("PRC Envelope #1 Rotated"), 165000, 102000},         // 109
    {TEXT("PRC Envelope #2 Rotated"), 176000, 102000},         // 110
    {TEXT("PRC Envelope #3 Rotated"), 176000, 125000},         // 111
    {TEXT("PRC Envelope #4 Rotated"), 208000, 110000},         // 112
    {TEXT("PRC Envelope #5 Rotated"), 220000, 110000},         // 113
    {TEXT("PRC Envelope #6 Rotated"), 230000, 120000},         // 114
    {TEXT("PRC Envelope #7 Rotated"), 230000, 160000},         // 115
    {TEXT("PRC Envelope #8 Rotated"), 309000, 120000},         // 116
    {TEXT("PRC Envelope #9 Rotated"), 324000, 229000},         // 117
    {TEXT("PRC Envelope #10 Rotated"), 458000, 324000},        // 118
};
// Position carries the form number: index 8 is A4, form 9. The assert catches a row added or lost,
// but not two rows swapped, so keep the order by hand.
static_assert(ARRAYSIZE(kBuiltinForms) == 118);

// Longest form name accepted, in characters.
const size_t kMaxFormName = 63;

struct Form {
    // Kept as spelt by whoever added the form; lookups compare it through SameName, so case does
    // not distinguish two forms.
    std::u16string name;
    // FORM_BUILTIN for a table form; for a user form either FORM_PRINTER or 0, since both
    // ParseForms and TakeForm mask off the other bits.
    DWORD flags;
    SIZEL size;
    // Imageable area in the same unit as size; the built-in forms cover the whole sheet, from 0,0
    // to cx,cy.
    RECTL area;
};

// Host path of the user forms store, "" without a root.
std::string FormsPath()
{
    // An empty folder is passed on as it is; appending to it would yield "/forms.conf", a file at
    // the top of the host's file system.
    std::string dir = PrintersDir();
    return dir.empty() ? dir : dir + "/forms.conf";
}

// The built-in forms in their order.
const std::vector<Form> &BuiltinForms()
{
    // Built once, at the first call, and kept for the life of the process, so the returned
    // reference stays valid.
    static const std::vector<Form> forms = [] {
        std::vector<Form> made;
        for (const auto &b : kBuiltinForms)
            made.push_back(Form{b.name, FORM_BUILTIN, SIZEL{b.cx, b.cy}, RECTL{0, 0, b.cx, b.cy}});
        return made;
    }();
    return forms;
}

// The forms store as read: the user forms and every form in the spooler's order.
struct FormsStore {
    // This part alone is written back to the file; all is derived from it.
    std::vector<Form> user;  // in the order they were added
    // Holds copies, so a change to user does not show here until ListAllForms runs again.
    std::vector<Form> all;   // the built-in ones, then the user forms
};

// The forms store as last read or written.
StoreCache<FormsStore> g_forms(16);

// Lists every form of a store from its user forms.
void ListAllForms(FormsStore &store)
{
    // The assignment replaces whatever all held, so a repeated call does not double the list.
    store.all = BuiltinForms();
    store.all.insert(store.all.end(), store.user.begin(), store.user.end());
}

// The store of those user forms.
std::shared_ptr<const FormsStore> MakeFormsStore(std::vector<Form> &&user)
{
    // Filled while still mutable, then returned as a pointer to const: once published, a store is
    // shared between callers and must not change under them.
    auto store = std::make_shared<FormsStore>();
    store->user = std::move(user);
    ListAllForms(*store);
    return store;
}

// The forms store from its text; unreadable lines are skipped.
bool ParseForms(const std::string &text, FormsStore &store)
{
    // The records go straight into the store's user list, in file order, which becomes the order
    // of enumeration.
    std::vector<Form> &forms = store.user;
    Fields f;
    ParseFields(text, f);
    for (const auto &kv : f) {
        if (kv.first != "form")
            continue;
        // Bars are counted from the right because a form name may itself contain '|'. For
        // "Card|A|100000|200000|0|0|100000|200000|0" the first rfind gives the bar before the
        // flags, and six more steps reach the one before cx, leaving "Card|A" as the name.
        size_t bar = kv.second.rfind('|');
        // The bar > 0 test matters: at position 0, bar - 1 would wrap to npos and rfind would
        // start again from the end of the string.
        for (int i = 0; i < 6 && bar != std::string::npos && bar > 0; ++i)
            bar = kv.second.rfind('|', bar - 1);
        // Fewer than seven bars and none at the front: the line cannot hold all the numbers.
        if (bar == std::string::npos)
            continue;
        long long n[7];
        // The scan starts on the bar itself, matching the '|' that opens the format. It also
        // rejects a line where the loop stopped early at position 0 with too few numbers behind
        // it.
        if (std::sscanf(kv.second.c_str() + bar, "|%lld|%lld|%lld|%lld|%lld|%lld|%lld", &n[0], &n[1], &n[2], &n[3],
                        &n[4], &n[5], &n[6]) != 7)
            continue;
        Form form;
        form.name = Utf16(kv.second.substr(0, bar));
        form.size = SIZEL{static_cast<LONG>(n[0]), static_cast<LONG>(n[1])};
        form.area = RECTL{static_cast<LONG>(n[2]), static_cast<LONG>(n[3]), static_cast<LONG>(n[4]),
                          static_cast<LONG>(n[5])};
        // Only FORM_PRINTER survives, so a line in the file cannot make a user form report itself
        // as built-in.
        form.flags = static_cast<DWORD>(n[6]) & FORM_PRINTER;
        if (!form.name.empty())
            forms.push_back(form);
    }
    // Has to follow the loop, as it copies the user forms collected so far.
    ListAllForms(store);
    // True even when lines were skipped: a false would make the cache hold a null record, and
    // LoadForms would then fall back to the built-in forms and hide the good lines too.
    return true;
}

// The forms store (built-in forms only without a file). exact: the caller
// holds the root lock to change it (see StoreCache).
std::shared_ptr<const FormsStore> LoadForms(bool exact = false)
{
    // One shared fallback with an empty user list, made at the first call and reused whenever the
    // cache has no record to give.
    static const std::shared_ptr<const FormsStore> none = MakeFormsStore({});
    // Without exact, an unchanged file identity is enough to reuse the record; with it, the file's
    // bytes are read and compared every time.
    std::shared_ptr<const FormsStore> store = g_forms.Read(FormsPath(), exact, ParseForms);
    return store ? store : none;
}

// The user forms in the order they were added, read to be changed under the root lock.
std::vector<Form> LoadUserForms()
{
    // Returns a copy, which the caller may edit freely while the cached snapshot stays as other
    // readers see it. The caller must already hold RootLock and keep it until SaveUserForms
    // returns.
    return LoadForms(true)->user;
}

// Writes the user forms store atomically, holding the root lock; false when
// it cannot be written.
bool SaveUserForms(std::vector<Form> &&forms)
{
    Fields f;
    for (const auto &form : forms) {
        // Large enough for the longest case: seven bars, six signed 32-bit numbers of up to 11
        // characters and one unsigned of up to 10 make 83, plus the terminator.
        char nums[128];
        std::snprintf(nums, sizeof nums, "|%d|%d|%d|%d|%d|%d|%u", form.size.cx, form.size.cy, form.area.left,
                      form.area.top, form.area.right, form.area.bottom, form.flags);
        // The name goes first and unescaped as to '|', which is why ParseForms splits from the
        // right.
        f.emplace_back("form", Utf8(form.name) + nums);
    }
    // The text must be complete before forms is moved into the new store below.
    std::string path = FormsPath(), text = FieldsText(f, "user forms: name|cx|cy|left|top|right|bottom|flags");
    if (!plt_WriteFileAtomic(path, text)) {
        // Clears the cached identity, so the next read goes back to the file instead of trusting
        // the entry.
        g_forms.Forget(path);
        return false;
    }
    // Hands the cache both the text and a ready store, so the next read need not parse what was
    // just written. This relies on the root lock: no other writer may replace the file between the
    // write and the moment Wrote takes its identity.
    g_forms.Wrote(path, std::move(text), MakeFormsStore(std::move(forms)));
    return true;
}

// Whether a built-in form has that name (without case).
bool IsBuiltinName(const std::u16string &name)
{
    for (const auto &b : kBuiltinForms)
        if (SameName(b.name, name))
            return true;
    return false;
}

// The handle's check for forms; change asks for administer access. Answers an error code.
DWORD CheckFormHandle(HANDLE h, bool change)
{
    HandleRec rec;
    if (!LoadHandle(h, rec))
        return ERROR_INVALID_HANDLE;
    // A printer handle can outlive its printer, so the record is loaded just to see that it still
    // exists; its contents are not used. A server handle has no printer to look up.
    if (!rec.server) {
        PrinterRec pr;
        if (!LoadPrinter(rec.printer, pr))
            return ERROR_INVALID_PRINTER_NAME;
    }
    // The administer right is a different bit for a server and for a printer, so the handle's kind
    // decides which one is tested.
    DWORD admin = rec.server ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER;
    // Reading calls pass change as false and need no particular right. A vanished printer is
    // reported ahead of a missing right, because that check came first.
    if (change && !(rec.access & admin))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Reads a caller's FORM_INFO_1W for AddFormW and SetFormW; answers an error code.
DWORD TakeForm(const BYTE *pForm, Form &form, bool needName)
{
    FORM_INFO_1W info;
    // Copied out rather than read through a cast, since the caller's byte pointer need not be
    // aligned for the structure.
    std::memcpy(&info, pForm, sizeof info);
    // SetFormW passes false: it names the form by its own argument, so pName is ignored here and
    // form.name is left for it to fill in.
    if (needName) {
        form.name = FromW(info.pName);
        // A null pName arrives here as an empty string and is refused like one. The limit counts
        // UTF-16 units, so a character outside the BMP takes two.
        if (form.name.empty() || form.name.size() > kMaxFormName)
            return ERROR_INVALID_FORM_NAME;
    }
    // Both sheet sides must be positive, but an area of no width or height passes, as left may
    // equal right. Right and bottom need no sign test: they are at least left and top, which are
    // not negative.
    if (info.Size.cx <= 0 || info.Size.cy <= 0 || info.ImageableArea.left < 0 || info.ImageableArea.top < 0 ||
        info.ImageableArea.left > info.ImageableArea.right || info.ImageableArea.top > info.ImageableArea.bottom)
        return ERROR_INVALID_FORM_SIZE;
    form.size = info.Size;
    form.area = info.ImageableArea;
    // The caller's other flag bits are dropped without an error, so FORM_BUILTIN cannot be claimed
    // for a user form.
    form.flags = info.Flags & FORM_PRINTER;
    return ERROR_SUCCESS;
}

// Writes one FORM_INFO_1W with its name; out is null on the counting pass.
void FillForm(Packer &p, const Form &form, BYTE *out)
{
    FORM_INFO_1W info{};
    info.Flags = form.flags;
    // Called on both passes: on the first it adds the string to the needed size, on the second it
    // places the characters and returns their address. Skipping it while counting would make the
    // reported size too small.
    info.pName = p.Str(form.name);
    info.Size = form.size;
    info.ImageableArea = form.area;
    if (out)
        std::memcpy(out, &info, sizeof info);
}

// Sets the last error and answers FALSE.
BOOL Fail(DWORD error)
{
    // Returning FALSE lets callers set the error and leave in one statement, also in a conditional
    // beside TRUE.
    SetLastError(error);
    return FALSE;
}

} // namespace

// Every form, built-in ones first, with the buffer protocol.
BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned)
{
    // CallFails has already set the last error, so this returns plain FALSE; going through Fail
    // would overwrite the injected code.
    if (CallFails(PLT_SPL_ENUM_FORMS))
        return FALSE;
    if (DWORD rc = CheckFormHandle(hPrinter, false))
        return Fail(rc);
    if (Level != 1)
        return Fail(ERROR_INVALID_LEVEL);
    // Needed before anything else is written, since PackInto stores the size through pcbNeeded
    // without testing it.
    if (!pcbNeeded || !pcReturned)
        return Fail(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    // A null buffer is allowed with size 0, the usual way to ask for the size; a null buffer with
    // a claimed size is a caller's error.
    if (!pForm && cbBuf)
        return Fail(ERROR_INVALID_USER_BUFFER);
    // Holding the pointer pins one snapshot for both passes, so the count and the written data
    // agree even if another thread changes the forms meanwhile.
    std::shared_ptr<const FormsStore> store = LoadForms();
    const std::vector<Form> &forms = store->all;
    // Space for the records alone; the names come on top. With two user forms that is 118 + 2 =
    // 120 records.
    size_t fixed = forms.size() * sizeof(FORM_INFO_1W);
    // Runs twice. On the counting pass out is null, and no offset may be added to it, or FillForm
    // would take the result for a real buffer.
    auto fill = [&](Packer &p, BYTE *out) {
        for (size_t i = 0; i < forms.size(); ++i)
            FillForm(p, forms[i], out ? out + i * sizeof(FORM_INFO_1W) : nullptr);
    };
    // The full size is in *pcbNeeded even on failure, so the caller can allocate and retry;
    // *pcReturned stays 0 until the records are written.
    if (!PackInto(pForm, cbBuf, fixed, pcbNeeded, fill))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    *pcReturned = static_cast<DWORD>(forms.size());
    return TRUE;
}

// One form by name, with the buffer protocol.
BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                     LPDWORD pcbNeeded)
{
    if (CallFails(PLT_SPL_GET_FORM))
        return FALSE;
    if (DWORD rc = CheckFormHandle(hPrinter, false))
        return Fail(rc);
    if (Level != 1)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!pForm && cbBuf)
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (!pFormName || !*pFormName)
        return Fail(ERROR_INVALID_FORM_NAME);
    // Keeps the store alive while f, a reference into it, is packed.
    std::shared_ptr<const FormsStore> store = LoadForms();
    // The built-in forms come first in the list, so a line in the file that reuses one of their
    // names is not found here.
    for (const auto &f : store->all) {
        if (!SameName(f.name, pFormName))
            continue;
        auto fill = [&](Packer &p, BYTE *out) { FillForm(p, f, out); };
        // The first match settles the call either way; a short buffer does not lead on to later
        // forms.
        if (!PackInto(pForm, cbBuf, sizeof(FORM_INFO_1W), pcbNeeded, fill))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        return TRUE;
    }
    return Fail(ERROR_INVALID_FORM_NAME);
}

// Adds a user form at the end of the list.
BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm)
{
    if (CallFails(PLT_SPL_ADD_FORM))
        return FALSE;
    if (DWORD rc = CheckFormHandle(hPrinter, true))
        return Fail(rc);
    if (Level != 1)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pForm)
        return Fail(ERROR_INVALID_PARAMETER);
    Form form;
    // Checked before the lock is taken, so bad input does not hold up other processes.
    if (DWORD rc = TakeForm(pForm, form, true))
        return Fail(rc);
    // Held until the function returns: the duplicate check and the write must see the same list,
    // or two callers could both add one name.
    RootLock lock;
    std::vector<Form> forms = LoadUserForms();
    if (IsBuiltinName(form.name))
        return Fail(ERROR_FILE_EXISTS);
    // Case is ignored, so adding "card" fails when "Card" is there.
    for (const auto &f : forms)
        if (SameName(f.name, form.name))
            return Fail(ERROR_FILE_EXISTS);
    // Appending keeps the existing order, and the new form comes last in EnumFormsW.
    forms.push_back(form);
    return SaveUserForms(std::move(forms)) ? TRUE : Fail(ERROR_CANTWRITE);
}

// Changes the size and imageable area of a user form; its name stays as spelt.
BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm)
{
    if (CallFails(PLT_SPL_SET_FORM))
        return FALSE;
    if (DWORD rc = CheckFormHandle(hPrinter, true))
        return Fail(rc);
    if (Level != 1)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pForm)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!pFormName || !*pFormName)
        return Fail(ERROR_INVALID_FORM_NAME);
    // A known but unchangeable form gets a different error from an unknown name, which ends in
    // ERROR_INVALID_FORM_NAME below.
    if (IsBuiltinName(pFormName))
        return Fail(ERROR_INVALID_PARAMETER);
    Form form;
    if (DWORD rc = TakeForm(pForm, form, false))
        return Fail(rc);
    RootLock lock;
    std::vector<Form> forms = LoadUserForms();
    for (auto &f : forms) {
        if (!SameName(f.name, pFormName))
            continue;
        // TakeForm left the name empty, so it is taken from the stored record before that is
        // overwritten: setting "CARD" keeps a form spelt "Card".
        form.name = f.name;
        f = form;
        // Has to leave the loop at once, because the list being walked has been moved away.
        return SaveUserForms(std::move(forms)) ? TRUE : Fail(ERROR_CANTWRITE);
    }
    return Fail(ERROR_INVALID_FORM_NAME);
}

// Removes a user form.
BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName)
{
    if (DWORD rc = CheckFormHandle(hPrinter, true))
        return Fail(rc);
    if (!pFormName || !*pFormName)
        return Fail(ERROR_INVALID_FORM_NAME);
    // Tested before the lock, as the built-in table is constant and needs no protection.
    if (IsBuiltinName(pFormName))
        return Fail(ERROR_INVALID_PARAMETER);
    RootLock lock;
    std::vector<Form> forms = LoadUserForms();
    for (size_t i = 0; i < forms.size(); ++i) {
        if (!SameName(forms[i].name, pFormName))
            continue;
        // Erasing closes the gap and keeps the others in order; the index is not used again, since
        // the next statement returns.
        forms.erase(forms.begin() + static_cast<std::ptrdiff_t>(i));
        return SaveUserForms(std::move(forms)) ? TRUE : Fail(ERROR_CANTWRITE);
    }
    // Reached without a write when no user form matches, so the file and the cache stay as they
    // were.
    return Fail(ERROR_INVALID_FORM_NAME);
}
