// In-process state of this area that tests put back with plt_ResetForTest, and
// the process block shared by every copy of the file and module layer.
#include "kernel_process.h"
#include "plt/files.h"
#include "plt/root.h"
#include "plt/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/auxv.h>

namespace {

const uint64_t kBlockMagic = 0x31504c5042524e42ull;  // "BNRBPLP1"
const char *kBlockVariable = "BRENNA_PLT_PROCESS";

PltProcessBlock *g_block;
std::mutex g_blockLock;

// A key that differs in every program image: the loader's random bytes, which
// are the same for every copy of the layer in a process and new after exec, so
// a block address inherited through the environment is never trusted.
std::string ProcessKey()
{
    const unsigned char *random = reinterpret_cast<const unsigned char *>(getauxval(AT_RANDOM));
    std::string key;
    char hex[3];
    for (int i = 0; random && i < 16; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", random[i]);
        key += hex;
    }
    return key;
}

void ResetCurrentDirectory(PltProcessBlock *block)
{
    const char16_t *start = TEXT("C:\\Windows\\System32");
    size_t i = 0;
    for (; start[i]; ++i)
        block->currentDirectory[i] = start[i];
    block->currentDirectory[i] = 0;
}

PltProcessBlock *MakeBlock()
{
    auto *block = static_cast<PltProcessBlock *>(std::calloc(1, sizeof(PltProcessBlock)));
    if (!block)
        std::abort();
    block->magic = kBlockMagic;
    block->size = sizeof(PltProcessBlock);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&block->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    // Handles look like the image bases Windows hands out: 64 KB apart.
    block->nextHandle = 0x7ff600000000ull;
    ResetCurrentDirectory(block);
    pthread_mutex_init(&block->rootLock, nullptr);
    // The environment is read here only: the block is made while the program loads.
    if (const char *root = std::getenv("BRENNA_ROOT"))
        plt_SetRootDirOf(block, root);
    return block;
}

void AddRule(const PltFaultRule &rule)
{
    PltProcessLock lock;
    PltProcessBlock *block = plt_ProcessBlock();
    for (auto &slot : block->faults)
        if (slot.op == 0) {
            slot = rule;
            return;
        }
}

PltFaultRule MakeRule(int op, const WCHAR *text, int nth, DWORD error, int count)
{
    PltFaultRule rule{};
    rule.op = op;
    size_t i = 0;
    for (; text && text[i] && i + 1 < MAX_PATH; ++i)
        rule.text[i] = text[i];
    rule.text[i] = 0;
    rule.skip = nth > 1 ? nth - 1 : 0;
    rule.count = count > 0 ? count : 1;
    rule.error = error;
    return rule;
}

} // namespace

PltProcessBlock *plt_ProcessBlock()
{
    std::lock_guard<std::mutex> guard(g_blockLock);
    if (g_block)
        return g_block;
    std::string key = ProcessKey();
    bool taken = false;
    if (const char *value = std::getenv(kBlockVariable)) {
        const char *colon = std::strchr(value, ':');
        if (colon && std::string(value, colon - value) == key) {
            auto *found = reinterpret_cast<PltProcessBlock *>(std::strtoull(colon + 1, nullptr, 16));
            // A copy built with another layout of the block keeps a block of its own.
            taken = found && found->magic == kBlockMagic;
            if (taken && found->size == sizeof(PltProcessBlock)) {
                g_block = found;
                return g_block;
            }
        }
    }
    g_block = MakeBlock();
    if (taken)
        return g_block;
    char text[64];
    std::snprintf(text, sizeof text, ":%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(g_block)));
    setenv(kBlockVariable, (key + text).c_str(), 1);
    return g_block;
}

namespace {

// Attach while the program loads: the first copy of the layer makes and
// publishes the block before any thread of the program runs.
struct AttachAtLoad {
    AttachAtLoad() { plt_ProcessBlock(); }
} g_attachAtLoad;

} // namespace

void plt_SetRootDirOf(PltProcessBlock *block, const char *dir)
{
    std::string text(dir ? dir : "");
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text.size() >= PLT_HOST_PATH)
        text.clear();  // a folder beyond the path limit cannot be used as a root
    pthread_mutex_lock(&block->rootLock);
    std::memcpy(block->rootDir, text.c_str(), text.size() + 1);
    pthread_mutex_unlock(&block->rootLock);
}

std::string plt_RootDirOf(PltProcessBlock *block)
{
    pthread_mutex_lock(&block->rootLock);
    std::string dir(block->rootDir);
    pthread_mutex_unlock(&block->rootLock);
    return dir;
}

PltProcessLock::PltProcessLock()
{
    pthread_mutex_lock(&plt_ProcessBlock()->lock);
}

PltProcessLock::~PltProcessLock()
{
    pthread_mutex_unlock(&plt_ProcessBlock()->lock);
}

bool plt_TakeFault(int op, const std::u16string &path, PltFaultRule *hit)
{
    PltProcessLock lock;
    PltProcessBlock *block = plt_ProcessBlock();
    for (auto &rule : block->faults) {
        if (rule.op != op || !plt_ContainsNoCase(path, rule.text))
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        if (hit)
            *hit = rule;
        if (--rule.count <= 0)
            rule.op = 0;
        return true;
    }
    return false;
}

namespace {

PltShareEntry *ShareEntry(PltProcessBlock *block, dev_t dev, ino_t ino, bool make)
{
    PltShareEntry *free = nullptr;
    for (auto &e : block->shares) {
        if (e.opens > 0 && e.dev == dev && e.ino == ino)
            return &e;
        if (e.opens == 0 && !free)
            free = &e;
    }
    if (!make || !free)
        return nullptr;
    *free = PltShareEntry{};
    free->dev = dev;
    free->ino = ino;
    return free;
}

} // namespace

bool plt_ShareOpen(dev_t dev, ino_t ino, DWORD access, DWORD share)
{
    // An open for attributes only takes part in no share check, as on Windows.
    if (access == 0)
        return true;
    PltProcessLock lock;
    PltShareEntry *e = ShareEntry(plt_ProcessBlock(), dev, ino, true);
    if (!e)
        return true;  // too many open files to follow: no check
    if (e->opens > 0) {
        bool clash = ((access & 1) && e->denyRead) || ((access & 2) && e->denyWrite) ||
                     ((access & 4) && e->denyDelete) || (!(share & FILE_SHARE_READ) && e->readers) ||
                     (!(share & FILE_SHARE_WRITE) && e->writers) || (!(share & FILE_SHARE_DELETE) && e->deleters);
        if (clash)
            return false;
    }
    ++e->opens;
    e->readers += (access & 1) != 0;
    e->writers += (access & 2) != 0;
    e->deleters += (access & 4) != 0;
    e->denyRead += !(share & FILE_SHARE_READ);
    e->denyWrite += !(share & FILE_SHARE_WRITE);
    e->denyDelete += !(share & FILE_SHARE_DELETE);
    return true;
}

void plt_ShareClose(dev_t dev, ino_t ino, DWORD access, DWORD share)
{
    if (access == 0)
        return;
    PltProcessLock lock;
    PltShareEntry *e = ShareEntry(plt_ProcessBlock(), dev, ino, false);
    if (!e)
        return;
    --e->opens;
    e->readers -= (access & 1) != 0;
    e->writers -= (access & 2) != 0;
    e->deleters -= (access & 4) != 0;
    e->denyRead -= !(share & FILE_SHARE_READ);
    e->denyWrite -= !(share & FILE_SHARE_WRITE);
    e->denyDelete -= !(share & FILE_SHARE_DELETE);
}

bool plt_ShareAllowsDelete(dev_t dev, ino_t ino)
{
    PltProcessLock lock;
    PltShareEntry *e = ShareEntry(plt_ProcessBlock(), dev, ino, false);
    return !e || e->denyDelete == 0;
}

void plt_FailCreateFile(const WCHAR *pathText, int nth, DWORD error, int count)
{
    AddRule(MakeRule(PLT_FAULT_CREATE, pathText, nth, error, count));
}

void plt_FailWriteFile(const WCHAR *pathText, int nth, PltWriteFault kind, DWORD shortBytes, DWORD error, int count)
{
    PltFaultRule rule = MakeRule(PLT_FAULT_WRITE, pathText, nth, error, count);
    rule.writeKind = kind;
    rule.shortBytes = shortBytes;
    AddRule(rule);
}

void plt_FailReadFile(const WCHAR *pathText, int nth, DWORD error, int count)
{
    AddRule(MakeRule(PLT_FAULT_READ, pathText, nth, error, count));
}

int plt_PendingFileFaults()
{
    PltProcessLock lock;
    int n = 0;
    for (const auto &rule : plt_ProcessBlock()->faults)
        if (rule.op != 0)
            n += rule.count;
    return n;
}

void plt_ResetFileState()
{
    PltProcessLock lock;
    PltProcessBlock *block = plt_ProcessBlock();
    for (auto &rule : block->faults)
        rule = PltFaultRule{};
    ResetCurrentDirectory(block);
    block->tempCounter = 0;
    for (auto &alias : block->shortAliases)
        alias = PltShortAlias{};
}
