// Printer data: keys and values of any registry type, kept per printer in
// printers/<name>/data.conf as "[key]" lines followed by name=type:hex lines.
#include "spool_internal.h"

#include "plt/root.h"

#include <algorithm>
#include <cstring>
#include <sstream>

using namespace spl;

namespace {

const WCHAR kDriverDataKey[] = TEXT("PrinterDriverData");

struct DataValue {
    std::u16string name;
    DWORD type = 0;
    std::string data;
};

struct DataKey {
    std::u16string path;  // "PrinterDriverData", "DsDriver", "A\B"...
    std::vector<DataValue> values;  // creation order
};

typedef std::vector<DataKey> DataStore;

// The printers' data stores as last read or written.
StoreCache<DataStore> g_data(256);

// Host path of a printer's data store.
std::string DataPath(const PrinterRec &pr)
{
    return pr.dir + "/data.conf";
}

// A printer's data from its file's text; lines that cannot be read are
// skipped, so a damaged file gives what can still be read rather than nothing.
bool ParseData(const std::string &text, DataStore &store)
{
    std::istringstream in(text);
    std::string line;
    DataKey *key = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[' && line.back() == ']') {
            store.push_back(DataKey{Utf16(UnescapeValue(line.substr(1, line.size() - 2))), {}});
            key = &store.back();
            continue;
        }
        size_t eq = line.find('=');
        size_t colon = eq == std::string::npos ? eq : line.find(':', eq);
        if (!key || colon == std::string::npos)
            continue;
        DataValue v;
        v.name = Utf16(UnescapeValue(line.substr(0, eq)));
        char *end = nullptr;
        std::string typeText = line.substr(eq + 1, colon - eq - 1);
        unsigned long type = std::strtoul(typeText.c_str(), &end, 10);
        if (typeText.empty() || *end || !Unhex(line.substr(colon + 1), v.data))
            continue;
        v.type = static_cast<DWORD>(type);
        key->values.push_back(v);
    }
    return true;
}

// Reads a printer's data (none when it has no file). exact: the caller holds
// the root lock to change it (see StoreCache).
std::shared_ptr<const DataStore> LoadData(const PrinterRec &pr, bool exact = false)
{
    static const auto none = std::make_shared<const DataStore>();
    std::shared_ptr<const DataStore> store = g_data.Read(DataPath(pr), exact, ParseData);
    return store ? store : none;
}

// Writes a printer's data store atomically, holding the root lock; false when
// it cannot be written.
bool SaveData(const PrinterRec &pr, DataStore &&store)
{
    std::string text = "# printer data: [key], then name=type:hex bytes\n";
    for (const auto &k : store) {
        text += "[" + EscapeValue(Utf8(k.path)) + "]\n";
        for (const auto &v : k.values)
            text += EscapeValue(Utf8(v.name)) + "=" + std::to_string(v.type) + ":" + Hex(v.data) + "\n";
    }
    std::string path = DataPath(pr);
    if (!plt_WriteFileAtomic(path, text)) {
        g_data.Forget(path);
        return false;
    }
    g_data.Wrote(path, std::move(text), std::make_shared<const DataStore>(std::move(store)));
    return true;
}

// A key path is non-empty words joined by single backslashes.
bool ValidKey(const WCHAR *key)
{
    if (!key || !*key)
        return false;
    std::u16string k(key);
    return k.front() != '\\' && k.back() != '\\' && k.find(TEXT("\\\\")) == std::u16string::npos;
}

// The key of that path (without case), or null.
template <class Store>
auto FindKey(Store &store, const std::u16string &path) -> decltype(&store.front())
{
    for (auto &k : store)
        if (SameName(k.path, path))
            return &k;
    return nullptr;
}

// The value of that name in a key (without case), or null.
template <class Key>
auto FindValue(Key &key, const std::u16string &name) -> decltype(&key.values.front())
{
    for (auto &v : key.values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

// Whether path is below parent (or a top key when parent is "").
bool IsBelow(const std::u16string &path, const std::u16string &parent)
{
    if (parent.empty())
        return true;
    return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
           SameName(path.substr(0, parent.size()), parent);
}

// Creates a key and the keys on its way.
DataKey &MakeKey(DataStore &store, const std::u16string &path)
{
    size_t pos = 0;
    while ((pos = path.find(u'\\', pos)) != std::u16string::npos) {
        std::u16string part = path.substr(0, pos);
        if (!FindKey(store, part))
            store.push_back(DataKey{part, {}});
        ++pos;
    }
    if (DataKey *k = FindKey(store, path))
        return *k;
    store.push_back(DataKey{path, {}});
    return store.back();
}

// Opens the printer of a handle for printer data; answers the error code.
DWORD OpenData(HANDLE h, bool change, HandleRec &handle, PrinterRec &pr)
{
    if (!LoadPrinterHandle(h, handle, pr))
        return GetLastError();
    if (change && !(handle.access & PRINTER_ACCESS_ADMINISTER))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

} // namespace

// Reads one value of a key; the size protocol of the registry.
DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                               LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded)
{
    if (CallFails(PLT_SPL_GET_PRINTER_DATA))
        return GetLastError();
    if (DWORD injected = ReadFailsFor(pValueName))
        return injected;
    HandleRec h;
    PrinterRec pr;
    DWORD rc = OpenData(hPrinter, false, h, pr);
    if (rc)
        return rc;
    if (!ValidKey(pKeyName) || !pValueName || !pcbNeeded)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const DataStore> store = LoadData(pr);
    const DataKey *key = FindKey(*store, pKeyName);
    const DataValue *v = key ? FindValue(*key, pValueName) : nullptr;
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    *pcbNeeded = static_cast<DWORD>(v->data.size());
    if (pType)
        *pType = v->type;
    if (!pData ? !v->data.empty() : nSize < v->data.size())
        return ERROR_MORE_DATA;
    if (!v->data.empty())
        std::memcpy(pData, v->data.data(), v->data.size());
    return ERROR_SUCCESS;
}

// Creates or replaces a value (and its key); needs administer access.
DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData)
{
    HandleRec h;
    PrinterRec pr;
    DWORD rc = OpenData(hPrinter, true, h, pr);
    if (rc)
        return rc;
    if (!ValidKey(pKeyName) || !pValueName || (!pData && cbData))
        return ERROR_INVALID_PARAMETER;
    DWORD injected = 0;
    if (TakeFault(FAULT_DATA_WRITE, &injected))
        return injected;
    RootLock lock;
    if (!LoadPrinter(h.printer, pr))
        return ERROR_INVALID_PRINTER_NAME;
    DataStore store = *LoadData(pr, true);
    DataKey &key = MakeKey(store, pKeyName);
    DataValue *v = FindValue(key, pValueName);
    if (!v) {
        key.values.push_back(DataValue{pValueName, 0, {}});
        v = &key.values.back();
    }
    v->type = Type;
    v->data.assign(reinterpret_cast<const char *>(pData), pData ? cbData : 0);
    return SaveData(pr, std::move(store)) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Removes one value of a key; needs administer access.
DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName)
{
    HandleRec h;
    PrinterRec pr;
    DWORD rc = OpenData(hPrinter, true, h, pr);
    if (rc)
        return rc;
    if (!ValidKey(pKeyName) || !pValueName)
        return ERROR_INVALID_PARAMETER;
    RootLock lock;
    if (!LoadPrinter(h.printer, pr))
        return ERROR_INVALID_PRINTER_NAME;
    DataStore store = *LoadData(pr, true);
    DataKey *key = FindKey(store, pKeyName);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const DataValue &v) { return SameName(v.name, pValueName); });
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    key->values.erase(it);
    return SaveData(pr, std::move(store)) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Every value of a key in one buffer: the records, then names and data.
DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                LPDWORD pcbEnumValues, LPDWORD pnEnumValues)
{
    HandleRec h;
    PrinterRec pr;
    DWORD rc = OpenData(hPrinter, false, h, pr);
    if (rc)
        return rc;
    if (!ValidKey(pKeyName) || !pcbEnumValues || !pnEnumValues)
        return ERROR_INVALID_PARAMETER;
    *pnEnumValues = 0;
    std::shared_ptr<const DataStore> store = LoadData(pr);
    const DataKey *key = FindKey(*store, pKeyName);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    size_t fixed = key->values.size() * sizeof(PRINTER_ENUM_VALUESW);
    auto fill = [&](Packer &p, BYTE *out) {
        for (size_t i = 0; i < key->values.size(); ++i) {
            const DataValue &v = key->values[i];
            PRINTER_ENUM_VALUESW rec{};
            rec.pValueName = p.Str(v.name);
            rec.cbValueName = static_cast<DWORD>((v.name.size() + 1) * sizeof(WCHAR));
            rec.dwType = v.type;
            rec.pData = p.Bytes(v.data);
            rec.cbData = static_cast<DWORD>(v.data.size());
            if (out)
                std::memcpy(out + i * sizeof rec, &rec, sizeof rec);
        }
    };
    if (!PackInto(pEnumValues, cbEnumValues, fixed, pcbEnumValues, fill))
        return *pcbEnumValues ? ERROR_MORE_DATA : ERROR_SUCCESS;
    *pnEnumValues = static_cast<DWORD>(key->values.size());
    return ERROR_SUCCESS;
}

// The direct sub-keys of a key as a sorted double-NUL list.
DWORD WINAPI EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey,
                             LPDWORD pcbSubkey)
{
    HandleRec h;
    PrinterRec pr;
    DWORD rc = OpenData(hPrinter, false, h, pr);
    if (rc)
        return rc;
    if (!pKeyName || (*pKeyName && !ValidKey(pKeyName)) || !pcbSubkey)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const DataStore> store = LoadData(pr);
    std::u16string parent(pKeyName);
    if (!parent.empty() && !FindKey(*store, parent))
        return ERROR_FILE_NOT_FOUND;
    std::vector<std::u16string> names;
    for (const auto &k : *store) {
        if (!IsBelow(k.path, parent))
            continue;
        std::u16string rest = parent.empty() ? k.path : k.path.substr(parent.size() + 1);
        rest = rest.substr(0, rest.find(u'\\'));
        bool seen = false;
        for (const auto &n : names)
            seen = seen || SameName(n, rest);
        if (!seen)
            names.push_back(rest);
    }
    std::sort(names.begin(), names.end(),
              [](const std::u16string &a, const std::u16string &b) { return Fold(a) < Fold(b); });
    std::u16string list;
    for (const auto &n : names) {
        list += n;
        list += u'\0';
    }
    if (names.empty())
        list += u'\0';
    list += u'\0';
    DWORD need = static_cast<DWORD>(list.size() * sizeof(WCHAR));
    *pcbSubkey = need;
    if (!pSubkey || cbSubkey < need)
        return ERROR_MORE_DATA;
    std::memcpy(pSubkey, list.data(), need);
    return ERROR_SUCCESS;
}

// Removes a key with everything below it; needs administer access.
DWORD WINAPI DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName)
{
    HandleRec h;
    PrinterRec pr;
    DWORD rc = OpenData(hPrinter, true, h, pr);
    if (rc)
        return rc;
    if (!ValidKey(pKeyName))
        return ERROR_INVALID_PARAMETER;
    RootLock lock;
    if (!LoadPrinter(h.printer, pr))
        return ERROR_INVALID_PRINTER_NAME;
    DataStore store = *LoadData(pr, true);
    std::u16string path(pKeyName);
    if (!FindKey(store, path))
        return ERROR_FILE_NOT_FOUND;
    store.erase(std::remove_if(store.begin(), store.end(),
                               [&](const DataKey &k) { return SameName(k.path, path) || IsBelow(k.path, path); }),
                store.end());
    return SaveData(pr, std::move(store)) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// GetPrinterDataExW on "PrinterDriverData".
DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded)
{
    return GetPrinterDataExW(hPrinter, kDriverDataKey, pValueName, pType, pData, nSize, pcbNeeded);
}

// SetPrinterDataExW on "PrinterDriverData".
DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData)
{
    return SetPrinterDataExW(hPrinter, kDriverDataKey, pValueName, Type, pData, cbData);
}

// DeletePrinterDataExW on "PrinterDriverData".
DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName)
{
    return DeletePrinterDataExW(hPrinter, kDriverDataKey, pValueName);
}

// Value dwIndex of "PrinterDriverData", or the largest sizes when both sizes are 0.
DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData)
{
    HandleRec h;
    PrinterRec pr;
    DWORD rc = OpenData(hPrinter, false, h, pr);
    if (rc)
        return rc;
    if (!pcbValueName || !pcbData)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const DataStore> store = LoadData(pr);
    const DataKey *key = FindKey(*store, kDriverDataKey);
    if (!key || key->values.empty())
        return ERROR_NO_MORE_ITEMS;
    if (cbValueName == 0 && cbData == 0) {
        // The sizing call: the largest name and the largest data of the key.
        size_t name = 0, data = 0;
        for (const auto &v : key->values) {
            name = std::max(name, (v.name.size() + 1) * sizeof(WCHAR));
            data = std::max(data, v.data.size());
        }
        *pcbValueName = static_cast<DWORD>(name);
        *pcbData = static_cast<DWORD>(data);
        return ERROR_SUCCESS;
    }
    if (dwIndex >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const DataValue &v = key->values[dwIndex];
    DWORD nameBytes = static_cast<DWORD>((v.name.size() + 1) * sizeof(WCHAR));
    *pcbValueName = nameBytes;
    *pcbData = static_cast<DWORD>(v.data.size());
    if (!pValueName || cbValueName < nameBytes || (v.data.size() && (!pData || cbData < v.data.size())))
        return ERROR_MORE_DATA;
    std::memcpy(pValueName, v.name.c_str(), nameBytes);
    if (pType)
        *pType = v.type;
    if (!v.data.empty())
        std::memcpy(pData, v.data.data(), v.data.size());
    return ERROR_SUCCESS;
}
