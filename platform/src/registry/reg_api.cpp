// The registry calls: key handles, access rights and the Windows buffer and
// error rules, over the hives of reg_store.cpp.
#include "plt/registry.h"
#include "plt/root.h"
#include "reg_internal.h"

#include <cstring>
#include <map>

namespace {

// What an open key handle refers to.
struct KeyHandle {
    // The key is remembered by hive name and id, not by pointer, so a handle whose key has since
    // been removed is noticed by the lookup in KeyOf instead of leading to a dead record.
    std::string hive;
    uint64_t id = 0;
    // Rights as expanded when the key was opened. They stay fixed for the life of the handle,
    // while the hive's writability is asked again on each change.
    REGSAM access = 0;
    bool system = false;  // opened for a system service: no administrator check
};

// Guarded by reg_Lock(), which the helpers below expect their callers to hold. Predefined keys
// have no entry here; RefOf makes up their data on each call.
std::map<uintptr_t, KeyHandle> g_handles;
// Handle values grow by 4 and are never reused within a process; each copy of
// the layer starts in its own range so that copies do not take each other's keys.
uintptr_t g_nextHandle = 0x100000 + ((reinterpret_cast<uintptr_t>(&g_handles) >> 4) & 0xfff) * 0x10000;

// Rights that change a key or its values.
const REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// A copy of what a handle stands for, so that ordinary and predefined handles can be treated alike
// after RefOf.
struct KeyRef {
    std::string hive;
    // Id 1 is the key that the predefined handles start from in their hive.
    uint64_t id = 1;
    REGSAM access = 0;
    bool system = false;
    const char16_t *prefix = nullptr;  // HKEY_CLASSES_ROOT lives under HKLM\Software\Classes
};

// Whether the current user may change a hive: HKEY_LOCAL_MACHINE only for administrators.
bool HiveWritable(const std::string &hive)
{
    return hive != "HKLM" || plt_IsAdministrator();
}

// Rights of a request, with generic rights and MAXIMUM_ALLOWED spelled out.
REGSAM ExpandRights(REGSAM sam, const std::string &hive)
{
    // The WOW64 view bits are dropped, so they make no difference to which key is found. The
    // generic bits are removed here and come back as specific rights below: GENERIC_READ |
    // KEY_SET_VALUE ends as KEY_READ | KEY_SET_VALUE.
    REGSAM r = sam & ~(KEY_WOW64_RES | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    if (sam & (GENERIC_READ | GENERIC_EXECUTE))
        r |= KEY_READ;
    if (sam & GENERIC_WRITE)
        r |= KEY_WRITE;
    if (sam & GENERIC_ALL)
        r |= KEY_ALL_ACCESS;
    // This asks for whatever is possible, so an ordinary user gets KEY_READ on HKLM, where an
    // explicit request to write would be refused.
    if (sam & MAXIMUM_ALLOWED)
        r |= HiveWritable(hive) ? KEY_ALL_ACCESS : KEY_READ;
    return r;
}

// Whether h is one of the predefined keys this layer keeps.
bool IsPredefined(HKEY h)
{
    return h == HKEY_CLASSES_ROOT || h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE || h == HKEY_USERS;
}

// What a handle refers to; ERROR_INVALID_HANDLE for an unknown or closed one.
LSTATUS RefOf(HKEY h, KeyRef &ref)
{
    // Both keys lie in the HKLM hive and start at id 1; only the prefix tells them apart. The name
    // ".txt" under HKEY_CLASSES_ROOT therefore means Software\Classes\.txt in HKLM.
    if (h == HKEY_LOCAL_MACHINE || h == HKEY_CLASSES_ROOT) {
        ref.hive = "HKLM";
        ref.id = 1;
        // Worked out on each use, so the rights of the predefined key follow the user's present
        // administrator status.
        ref.access = HiveWritable("HKLM") ? KEY_ALL_ACCESS : KEY_READ;
        ref.prefix = h == HKEY_CLASSES_ROOT ? u"Software\\Classes" : nullptr;
        return ERROR_SUCCESS;
    }
    if (h == HKEY_CURRENT_USER) {
        ref.hive = reg_CurrentUserHive();
        ref.id = 1;
        ref.access = KEY_ALL_ACCESS;
        ref.prefix = nullptr;
        return ERROR_SUCCESS;
    }
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    if (!h || it == g_handles.end())
        return ERROR_INVALID_HANDLE;
    ref.hive = it->second.hive;
    ref.id = it->second.id;
    ref.access = it->second.access;
    ref.system = it->second.system;
    ref.prefix = nullptr;
    return ERROR_SUCCESS;
}

// Splits a sub-key path into names. A trailing backslash is allowed; a leading
// one or an empty name inside is not (ERROR_BAD_PATHNAME), nor a name longer
// than 255 characters (ERROR_INVALID_PARAMETER).
LSTATUS SplitPath(const char16_t *path, std::vector<std::u16string> &parts)
{
    // An empty or null path succeeds with no parts, which callers take as the key itself. After an
    // error parts may hold the names read so far and must not be used.
    parts.clear();
    if (!path || !*path)
        return ERROR_SUCCESS;
    if (*path == u'\\')
        return ERROR_BAD_PATHNAME;
    std::u16string text(path);
    // Removes every trailing backslash, not just one. The text cannot become empty, because its
    // first character is known not to be a backslash.
    while (!text.empty() && text.back() == u'\\')
        text.pop_back();
    size_t start = 0;
    // For "A\B" the first pass cuts at 1 and stores "A", the second starts at 2, finds no further
    // backslash, stores "B" and ends. "A\\B" with two backslashes yields an empty second name and
    // fails.
    for (;;) {
        size_t cut = text.find(u'\\', start);
        std::u16string name = text.substr(start, cut == std::u16string::npos ? std::u16string::npos : cut - start);
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        if (name.size() > PLT_REG_MAX_KEY_NAME)
            return ERROR_INVALID_PARAMETER;
        parts.push_back(name);
        if (cut == std::u16string::npos)
            return ERROR_SUCCESS;
        start = cut + 1;
    }
}

// The key record of a reference: ERROR_KEY_DELETED when it is gone,
// ERROR_FILE_NOT_FOUND when HKEY_CLASSES_ROOT's key does not exist yet.
LSTATUS KeyOf(RegHive &hive, const KeyRef &ref, RegKeyRec *&key)
{
    // The lookup by id is what makes a handle to a removed key answer ERROR_KEY_DELETED.
    auto it = hive.byId.find(ref.id);
    if (it == hive.byId.end())
        return ERROR_KEY_DELETED;
    key = it->second;
    // The result of SplitPath can be ignored since the prefix is a well-formed constant. If a step
    // is missing, key is left null, so callers must look at the return code before using it.
    if (ref.prefix) {
        std::vector<std::u16string> parts;
        SplitPath(ref.prefix, parts);
        for (const auto &name : parts) {
            key = reg_FindSubKey(key, name);
            if (!key)
                return ERROR_FILE_NOT_FOUND;
        }
    }
    return ERROR_SUCCESS;
}

// Resolves a handle for reading: the hive up to date and the key record, with
// the right the operation needs.
LSTATUS ReadKey(HKEY h, REGSAM need, RegKeyRec *&key, KeyRef *refOut = nullptr)
{
    // The order decides which error is reported: bad handle, then hive trouble, then a deleted
    // key, and only then a missing right. The caller must hold reg_Lock() for as long as it uses
    // the returned record.
    KeyRef ref;
    LSTATUS rc = RefOf(h, ref);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegHive *hive = nullptr;
    if ((rc = reg_GetHive(ref.hive, hive)) != ERROR_SUCCESS)
        return rc;
    if ((rc = KeyOf(*hive, ref, key)) != ERROR_SUCCESS)
        return rc;
    // All the needed bits must be present; having some of them is not enough.
    if ((ref.access & need) != need)
        return ERROR_ACCESS_DENIED;
    if (refOut)
        *refOut = ref;
    return ERROR_SUCCESS;
}

// Makes a handle for a key; the caller closes it with RegCloseKey.
HKEY NewHandle(const std::string &hive, uint64_t id, REGSAM access, bool system)
{
    // Each open gets its own entry, even for a key that is already open, so every handle has its
    // own rights and must be closed separately. The caller holds reg_Lock().
    uintptr_t value = g_nextHandle;
    g_nextHandle += 4;
    g_handles[value] = KeyHandle{hive, id, access, system};
    return reinterpret_cast<HKEY>(value);
}

// Characters of a NUL-terminated text (0 for null).
size_t Length(const char16_t *s)
{
    size_t n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}

// A NUL-terminated text as a string ("" for null: the default value's name).
std::u16string Str(const char16_t *s)
{
    return s ? std::u16string(s, Length(s)) : std::u16string();
}

// Opens or creates a key below hKey (the work of RegOpenKeyExW and RegCreateKeyExW).
LSTATUS OpenOrCreate(HKEY hKey, const char16_t *subKey, REGSAM sam, bool create, bool system, PHKEY result,
                     LPDWORD disposition)
{
    // Works in two stages: a read-only walk that settles existing keys and errors, then, only when
    // something is missing and create is set, a change of the hive. Disposition and the new handle
    // are written on success alone.
    KeyRef ref;
    LSTATUS rc = RefOf(hKey, ref);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::u16string> parts;
    // A malformed path reads as "not found" when opening, but is reported as ERROR_BAD_PATHNAME
    // when creating.
    if ((rc = SplitPath(subKey, parts)) != ERROR_SUCCESS)
        return (rc == ERROR_BAD_PATHNAME && !create) ? ERROR_FILE_NOT_FOUND : rc;
    std::vector<std::u16string> prefix;
    if (ref.prefix)
        SplitPath(ref.prefix, prefix);
    // The system mark is inherited: keys opened through a system handle also skip the
    // administrator check.
    system = system || ref.system;
    bool writable = system || HiveWritable(ref.hive);
    REGSAM rights = ExpandRights(sam, ref.hive);
    // ExpandRights judges by the current user, which would leave a system service with KEY_READ on
    // HKLM, so its full rights are added here.
    if (system && (sam & MAXIMUM_ALLOWED))
        rights |= KEY_ALL_ACCESS;
    // Tested before the key is looked up. A user who may not write to HKLM gets
    // ERROR_ACCESS_DENIED for a write request even when the key does not exist.
    if ((rights & kWriteRights) && !writable)
        return ERROR_ACCESS_DENIED;

    RegHive *hive = nullptr;
    if ((rc = reg_GetHive(ref.hive, hive)) != ERROR_SUCCESS)
        return rc;
    auto it = hive->byId.find(ref.id);
    if (it == hive->byId.end())
        return ERROR_KEY_DELETED;
    // Walk down as far as the keys exist.
    RegKeyRec *key = it->second;
    // Prefix and path form one list, so ".txt" under HKEY_CLASSES_ROOT becomes Software, Classes,
    // .txt. Creating it also creates missing parts of the prefix.
    std::vector<std::u16string> all(prefix);
    all.insert(all.end(), parts.begin(), parts.end());
    size_t depth = 0;
    for (; depth < all.size(); ++depth) {
        RegKeyRec *next = reg_FindSubKey(key, all[depth]);
        if (!next)
            break;
        key = next;
    }
    // Also true for an empty path, which gives a second handle to the same key, with the rights
    // asked for this time.
    if (depth == all.size()) {
        *result = NewHandle(ref.hive, key->id, rights, system);
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    if (!create)
        return ERROR_FILE_NOT_FOUND;
    // Reached when only read rights were asked for: creating a key still needs a writable hive.
    if (!writable)
        return ERROR_ACCESS_DENIED;
    uint64_t made = 0;
    bool createdNew = false;
    // The walk starts again from the id in the hive passed to this function. Record pointers from
    // the walk above must not be carried into it.
    rc = reg_Change(ref.hive, [&](RegHive &h, bool &changed) -> LSTATUS {
        auto base = h.byId.find(ref.id);
        if (base == h.byId.end())
            return ERROR_KEY_DELETED;
        RegKeyRec *k = base->second;
        for (const auto &name : all) {
            RegKeyRec *next = reg_FindSubKey(k, name);
            if (!next) {
                next = reg_AddSubKey(h, k, name);
                changed = true;
            }
            k = next;
        }
        made = k->id;
        // Relies on changed arriving as false, so that it is true only if this walk added a key.
        // One new key among several existing ones is enough for REG_CREATED_NEW_KEY.
        createdNew = changed;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    *result = NewHandle(ref.hive, made, rights, system);
    if (disposition)
        *disposition = createdNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Changes the key behind hKey: checks the handle's right and the hive's
// writability, then runs edit on the current key record.
LSTATUS ChangeKey(HKEY hKey, REGSAM need, const std::function<LSTATUS(RegHive &, RegKeyRec *, bool &)> &edit)
{
    // The key is resolved twice: first to report errors in the right order, then inside reg_Change
    // to get the record that edit may modify. The edit has to set changed itself.
    KeyRef ref;
    LSTATUS rc = RefOf(hKey, ref);
    if (rc != ERROR_SUCCESS)
        return rc;
    {
        // Report a deleted key or a damaged hive before a missing right, as Windows does.
        RegHive *hive = nullptr;
        RegKeyRec *key = nullptr;
        if ((rc = reg_GetHive(ref.hive, hive)) != ERROR_SUCCESS)
            return rc;
        // A missing prefix key of HKEY_CLASSES_ROOT is let through for now, so that a missing
        // right is reported first. With the right present, KeyOf below returns
        // ERROR_FILE_NOT_FOUND after all.
        if ((rc = KeyOf(*hive, ref, key)) != ERROR_SUCCESS && !(rc == ERROR_FILE_NOT_FOUND && ref.prefix))
            return rc;
    }
    // Two separate conditions: the right granted at opening, and the hive being writable now. A
    // handle opened with write rights is refused if the user is no longer an administrator and the
    // hive is HKLM.
    if ((ref.access & need) != need || !(ref.system || HiveWritable(ref.hive)))
        return ERROR_ACCESS_DENIED;
    return reg_Change(ref.hive, [&](RegHive &h, bool &changed) -> LSTATUS {
        RegKeyRec *key = nullptr;
        LSTATUS r = KeyOf(h, ref, key);
        if (r != ERROR_SUCCESS)
            return r;
        return edit(h, key, changed);
    });
}

// Copies data into a caller's buffer by the size-query protocol.
LSTATUS GiveData(const std::string &data, LPBYTE out, LPDWORD size)
{
    // The offered size is saved first, because *size is overwritten with the real one in every
    // case. Ten bytes for a buffer of four give ERROR_MORE_DATA with *size at 10, so the caller
    // can allocate and ask again.
    DWORD have = size ? *size : 0;
    if (size)
        *size = static_cast<DWORD>(data.size());
    // No buffer means a pure size query, which succeeds.
    if (!out)
        return ERROR_SUCCESS;
    if (have < data.size())
        return ERROR_MORE_DATA;
    if (!data.empty())
        std::memcpy(out, data.data(), data.size());
    return ERROR_SUCCESS;
}

// Copies a name with its NUL into a buffer of *size characters; answers
// ERROR_MORE_DATA when it does not fit, else puts the length in *size.
LSTATUS GiveName(const std::u16string &name, LPWSTR out, LPDWORD size)
{
    // Room for the NUL is required but not counted in the result: "Soft" needs *size of at least 5
    // and returns 4. Unlike in GiveData, *size stays as it was when the name does not fit. Both
    // pointers must be non-null.
    if (*size < name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
    out[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Whether a type holds text that the ANSI calls convert.
bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Data as UTF-16 code units (a last odd byte dropped).
std::u16string FromBytes(const std::string &data)
{
    // Five bytes give two units. The bytes are copied, not reinterpreted in place, because a byte
    // string need not be aligned for 16-bit access.
    std::u16string s(data.size() / 2, u'\0');
    std::memcpy(s.data(), data.data(), s.size() * 2);
    return s;
}

// A name given in the ANSI code page, as UTF-16.
std::u16string AnsiName(LPCSTR s)
{
    return s ? plt_AcpToWide(std::string(s)) : std::u16string();
}

} // namespace

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    *phkResult = nullptr;
    return OpenOrCreate(hKey, lpSubKey, samDesired, false, false, phkResult, nullptr);
}

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    // The converted text must live until the call returns, since only a pointer into it is passed
    // on.
    std::u16string sub = AnsiName(lpSubKey);
    return RegOpenKeyExW(hKey, lpSubKey ? sub.c_str() : nullptr, ulOptions, samDesired, phkResult);
}

LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // No new entry is made, so closing the result also closes the handle that was passed in.
    if (!lpSubKey || !*lpSubKey) {
        // Windows gives back the very handle passed in.
        std::lock_guard<std::recursive_mutex> lock(reg_Lock());
        KeyRef ref;
        LSTATUS rc = RefOf(hKey, ref);
        *phkResult = rc == ERROR_SUCCESS ? hKey : nullptr;
        return rc;
    }
    // With MAXIMUM_ALLOWED an ordinary user gets a readable HKLM key instead of a refusal.
    return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                               REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                               PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // The result is cleared once the lock is held, so a failed call leaves a null handle rather
    // than an old value.
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    *phkResult = nullptr;
    return OpenOrCreate(hKey, lpSubKey, samDesired, true, false, phkResult, lpdwDisposition);
}

LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // Only predefined keys are handed back as they are. For an ordinary handle an empty path goes
    // on to RegCreateKeyExW and yields a new handle that needs its own close.
    if ((!lpSubKey || !*lpSubKey) && IsPredefined(hKey)) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, 0, MAXIMUM_ALLOWED, nullptr, phkResult, nullptr);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey)
{
    // Predefined keys have no table entry, so closing them changes nothing and they stay usable.
    if (IsPredefined(hKey))
        return ERROR_SUCCESS;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(hKey));
    if (!hKey || it == g_handles.end())
        return ERROR_INVALID_HANDLE;
    // Values are not handed out again, so closing the same handle twice gives ERROR_INVALID_HANDLE
    // and cannot hit another key.
    g_handles.erase(it);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegFlushKey(HKEY hKey)
{
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    KeyRef ref;
    return RefOf(hKey, ref);  // every change is on disk already
}

namespace {

// RegQueryValueExW and RegQueryValueExA: the value's type and data, text in
// the ANSI code page for the A form (a last odd byte is dropped).
LSTATUS QueryValue(HKEY hKey, const std::u16string &name, bool ansi, LPDWORD lpReserved, LPDWORD lpType,
                   LPBYTE lpData, LPDWORD lpcbData)
{
    // Leaving out both the buffer and the size is allowed and serves to test for a value or to
    // read its type.
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    RegKeyRec *key = nullptr;
    LSTATUS rc = ReadKey(hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegValueRec *value = reg_FindValue(key, name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // Set before the size is checked, so the type is known even when the answer is
    // ERROR_MORE_DATA.
    if (lpType)
        *lpType = value->type;
    // The size refers to the converted text: "AB" with its NUL is stored as 6 bytes and reported
    // as 3 in code page 1252. Size queries convert as well, so both calls of the usual pair agree.
    if (ansi && IsStringType(value->type))
        return GiveData(plt_WideToAcp(FromBytes(value->data)), lpData, lpcbData);
    return GiveData(value->data, lpData, lpcbData);
}

} // namespace

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData)
{
    return QueryValue(hKey, Str(lpValueName), false, lpReserved, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData)
{
    return QueryValue(hKey, AnsiName(lpValueName), true, lpReserved, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                              const BYTE *lpData, DWORD cbData)
{
    // A null pointer with a count of 0 is valid and stores a value without data.
    if (!lpData && cbData)
        return ERROR_NOACCESS;
    std::u16string name = Str(lpValueName);
    if (name.size() > PLT_REG_MAX_VALUE_NAME)
        return ERROR_INVALID_PARAMETER;
    std::string data = cbData ? std::string(reinterpret_cast<const char *>(lpData), cbData) : std::string();
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    return ChangeKey(hKey, KEY_SET_VALUE, [&](RegHive &, RegKeyRec *key, bool &changed) -> LSTATUS {
        // An existing value keeps its place and its stored name; only type and data are replaced.
        // A new one goes to the end, so the indexes seen by RegEnumValueW do not shift.
        RegValueRec *value = reg_FindValue(key, name);
        if (!value) {
            key->values.push_back(RegValueRec{name, dwType, data});
        } else {
            value->type = dwType;
            value->data = data;
        }
        // Set even when the new data equals the old.
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData, DWORD cbData)
{
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    // Creates the sub-key if needed. An empty path also gives a separate handle, so the close
    // below never touches the caller's own.
    LSTATUS rc = RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The length comes from the text, with its NUL; cbData is not used.
    rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(lpData),
                        static_cast<DWORD>((Length(lpData) + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return rc;
}

LSTATUS WINAPI RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The data is copied while the lock is held, because the record may change or vanish once it
    // is released.
    std::string data;
    {
        std::lock_guard<std::recursive_mutex> lock(reg_Lock());
        RegKeyRec *rec = nullptr;
        rc = ReadKey(key, KEY_QUERY_VALUE, rec);
        if (rc == ERROR_SUCCESS) {
            // The default value is the one with the empty name.
            RegValueRec *value = reg_FindValue(rec, std::u16string());
            if (value && value->type != REG_SZ && value->type != REG_EXPAND_SZ)
                rc = ERROR_INVALID_DATA;
            else if (value)
                data = value->data;
            else
                data.assign(2, '\0');  // a key without a default value reads as ""
        }
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return rc;
    // A LONG comes in and GiveData works on a DWORD, hence the local copy. It is written back even
    // on ERROR_MORE_DATA, so the caller learns the size needed.
    DWORD size = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
    rc = GiveData(data, reinterpret_cast<LPBYTE>(lpData), lpcbData ? &size : nullptr);
    if (lpcbData)
        *lpcbData = static_cast<LONG>(size);
    return rc;
}

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    std::u16string name = Str(lpValueName);
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    return ChangeKey(hKey, KEY_SET_VALUE, [&](RegHive &, RegKeyRec *key, bool &changed) -> LSTATUS {
        // The loop must end right after the erase, which invalidates the iterator. Later values
        // move down by one, so a caller deleting while it enumerates must not advance the index.
        for (auto it = key->values.begin(); it != key->values.end(); ++it)
            if (plt_CompareNames(it->name, name) == 0) {
                key->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {

// Finds the key a path names below key, or nullptr.
RegKeyRec *FindPath(RegKeyRec *key, const std::vector<std::u16string> &parts)
{
    // With no parts this is key itself.
    for (const auto &name : parts) {
        key = reg_FindSubKey(key, name);
        if (!key)
            return nullptr;
    }
    return key;
}

// The shared part of RegDeleteKeyW and RegDeleteTreeW.
LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree)
{
    // Checks everything on the current hive first and repeats the deciding steps inside
    // reg_Change, on the records that are really removed.
    std::vector<std::u16string> parts;
    LSTATUS rc = SplitPath(lpSubKey, parts);
    if (rc != ERROR_SUCCESS)
        return rc == ERROR_BAD_PATHNAME ? ERROR_FILE_NOT_FOUND : rc;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    KeyRef ref;
    if ((rc = RefOf(hKey, ref)) != ERROR_SUCCESS)
        return rc;
    {
        RegHive *hive = nullptr;
        RegKeyRec *key = nullptr;
        if ((rc = reg_GetHive(ref.hive, hive)) != ERROR_SUCCESS || (rc = KeyOf(*hive, ref, key)) != ERROR_SUCCESS)
            return rc;
        RegKeyRec *target = FindPath(key, parts);
        // Existence comes before permission: a missing key is reported as such even to a user who
        // may not delete.
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (!ref.system && !HiveWritable(ref.hive))
            return ERROR_ACCESS_DENIED;
        // The key itself stays here and only its contents go. KEY_SET_VALUE is asked for only if
        // there are values to remove.
        if (tree && parts.empty()) {
            // Emptying hKey itself needs the rights to list and to change it.
            REGSAM need = KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | (target->values.empty() ? 0 : KEY_SET_VALUE);
            if ((ref.access & need) != need)
                return ERROR_ACCESS_DENIED;
        }
        if (!tree && (!target->parent || !target->subkeys.empty()))
            return ERROR_ACCESS_DENIED;  // a hive's top or a key with sub-keys stays
    }
    return reg_Change(ref.hive, [&](RegHive &h, bool &changed) -> LSTATUS {
        RegKeyRec *key = nullptr;
        LSTATUS r = KeyOf(h, ref, key);
        if (r != ERROR_SUCCESS)
            return r;
        RegKeyRec *target = FindPath(key, parts);
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (tree && parts.empty()) {
            // Decided before anything is cleared; emptying an already empty key counts as no
            // change.
            changed = !target->values.empty() || !target->subkeys.empty();
            target->values.clear();
            // Takes the last sub-key afresh each time and relies on reg_RemoveKey to drop it from
            // the list, otherwise the loop would not end.
            while (!target->subkeys.empty())
                reg_RemoveKey(h, target->subkeys.back().get());
            return ERROR_SUCCESS;
        }
        // A key without a parent is the top of its hive and cannot be removed, in tree mode
        // either.
        if (!target->parent || (!tree && !target->subkeys.empty()))
            return ERROR_ACCESS_DENIED;
        reg_RemoveKey(h, target);
        changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    // An empty path is accepted, unlike null, and names the key of hKey itself.
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false);
}

// A null or empty path empties the key but keeps it; a path to a sub-key removes that sub-key as
// well.
LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    return DeleteKey(hKey, lpSubKey, true);
}

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    RegKeyRec *key = nullptr;
    LSTATUS rc = ReadKey(hKey, KEY_ENUMERATE_SUB_KEYS, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Callers count up from 0 until this answer. The index is a plain position in the list, so
    // removing a key in between shifts those behind it.
    if (dwIndex >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    if ((rc = GiveName(key->subkeys[dwIndex]->name, lpName, lpcchName)) != ERROR_SUCCESS)
        return rc;
    // The class is always empty text, yet its NUL still needs a buffer of at least one character.
    if (lpClass && (rc = GiveName(std::u16string(), lpClass, lpcchClass)) != ERROR_SUCCESS)
        return rc;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName)
{
    // The length written by RegEnumKeyExW goes into this copy, as the caller of this form has no
    // place to receive it.
    DWORD size = cchName;
    return RegEnumKeyExW(hKey, dwIndex, lpName, &size, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    RegKeyRec *key = nullptr;
    LSTATUS rc = ReadKey(hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (dwIndex >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegValueRec &value = key->values[dwIndex];
    // The name is delivered before the data. If the data then does not fit, *lpcchValueName
    // already holds the length without NUL: after "ab" it is 2, and the caller must set it to at
    // least 3 again before retrying.
    if ((rc = GiveName(value.name, lpValueName, lpcchValueName)) != ERROR_SUCCESS)
        return rc;
    if (lpType)
        *lpType = value.type;
    return GiveData(value.data, lpData, lpcbData);
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime)
{
    if (lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    RegKeyRec *key = nullptr;
    LSTATUS rc = ReadKey(hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (lpClass && (rc = GiveName(std::u16string(), lpClass, lpcchClass)) != ERROR_SUCCESS)
        return rc;
    if (!lpClass && lpcchClass)
        *lpcchClass = 0;
    // Names are measured in characters without the NUL, data in bytes. A longest name of 8
    // therefore calls for a buffer of 9 characters in the enumeration calls.
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    for (const auto &sub : key->subkeys)
        maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(sub->name.size()));
    for (const auto &v : key->values) {
        maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(key->subkeys.size());
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = static_cast<DWORD>(key->values.size());
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// The handle carries the system mark, so later changes through it skip the administrator check,
// also for keys opened below it. It is closed with RegCloseKey like any other.
LSTATUS plt_RegOpenSystemKey(HKEY root, LPCWSTR subKey, bool create, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    *result = nullptr;
    return OpenOrCreate(root, subKey, KEY_ALL_ACCESS, create, true, result, nullptr);
}

// Counts table entries, so predefined keys are left out and two handles to one key count twice.
size_t plt_RegOpenKeyCount()
{
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    return g_handles.size();
}

// Forgets the handles but leaves the keys alone. The next handle value is not reset, so old
// handles stay invalid instead of matching new ones.
void reg_ResetHandles()
{
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    g_handles.clear();
}
