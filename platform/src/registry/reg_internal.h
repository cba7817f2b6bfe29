// Shared parts of the registry layer: the in-memory form of a hive, kept in
// step with its file in the system root, and the lock that serialises writers.
#pragma once

#include "root/root_lock.h"
#include "windows.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct RegValueRec {
    std::u16string name;
    DWORD type = REG_NONE;
    std::string data;  // the bytes exactly as they were set
};

struct RegKeyRec {
    uint64_t id = 0;                                  // stable within the hive's file
    std::u16string name;                              // spelling as created
    RegKeyRec *parent = nullptr;
    std::vector<RegValueRec> values;                  // creation order
    std::vector<std::unique_ptr<RegKeyRec>> subkeys;  // sorted without case
};

struct RegHive {
    std::string name;  // "HKLM" or "HKU\<user>"
    std::string path;  // host path of its file
    std::string text;  // bytes of the file as last read or written ("" when absent)
    bool present = false;
    bool damaged = false;
    bool loaded = false;
    // identity of the file version last read, to see another copy's writes
    uint64_t dev = 0, ino = 0;
    int64_t size = -1, mtimeNs = 0, ctimeNs = 0;
    uint64_t generation = 0;
    uint64_t nextId = 2;
    std::unique_ptr<RegKeyRec> root;
    std::unordered_map<uint64_t, RegKeyRec *> byId;
};

// Lock of this copy of the layer; every registry call holds it.
std::recursive_mutex &reg_Lock();

// Exclusive lock between every copy of the layer and every process using the
// root: an flock on a file in <root>/registry.
class RegRootLock : public PltFileLock {
public:
    explicit RegRootLock(const char *name);
};

// Hive name of the current user ("HKU\<user>").
std::string reg_CurrentUserHive();
// Host path of a hive's file, "" without a root or for an unknown hive name.
std::string reg_HivePath(const std::string &hiveName);
// The hive brought up to date with its file (caller holds reg_Lock); answers
// ERROR_SUCCESS, ERROR_BADDB for a damaged file or ERROR_CANTOPEN without a root.
LSTATUS reg_GetHive(const std::string &hiveName, RegHive *&hive);
// Runs change on the hive under the root lock after re-reading the file; when
// change answers ERROR_SUCCESS with changed set, the hive is written back
// atomically (or the injected failure is answered and the change undone).
LSTATUS reg_Change(const std::string &hiveName, const std::function<LSTATUS(RegHive &, bool &)> &change);

RegKeyRec *reg_FindSubKey(RegKeyRec *key, const std::u16string &name);
RegKeyRec *reg_AddSubKey(RegHive &hive, RegKeyRec *key, const std::u16string &name);
// Removes key with everything below it (not the root).
void reg_RemoveKey(RegHive &hive, RegKeyRec *key);
RegValueRec *reg_FindValue(RegKeyRec *key, const std::u16string &name);

// Drops every cached hive.
void reg_ResetStore();
// Drops every open key handle.
void reg_ResetHandles();
