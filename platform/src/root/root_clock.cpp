// The platform clock: real time, or virtual time kept in a shared file of the
// system root so that every copy of this layer in a process sees one clock.
#include "kernel/kernel_sync_internal.h"
#include "plt/clock.h"
#include "plt/root.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Layout of "clock.state". Every field is read and written with atomic
// operations only; the file is shared by all copies of the layer (and processes).
struct ClockState {
    uint32_t magic;      // kClockMagic once the fields are set
    uint32_t mode;       // kModeReal or kModeVirtual
    uint64_t now;        // virtual UTC time, FILETIME units
    int64_t tickOffset;  // virtual tick count in 100-ns units = now + tickOffset
    uint32_t ownerPid;   // process that set the mode from the setting
    uint32_t unused;
    uint64_t reserved[4];
};
static_assert(sizeof(ClockState) == 64);
static_assert(offsetof(ClockState, now) == 8 && offsetof(ClockState, tickOffset) == 16 &&
              offsetof(ClockState, ownerPid) == 24);

constexpr uint32_t kClockMagic = 0x4b435242;  // "BRCK"
constexpr uint32_t kClockInitialising = 1;
constexpr uint32_t kModeReal = 0;
constexpr uint32_t kModeVirtual = 1;
// FILETIME of 1970-01-01 00:00 UTC.
constexpr ULONGLONG kUnixEpochFileTime = 116444736000000000ull;

struct Mapping {
    std::string root;
    ClockState *state = nullptr;
};

std::mutex g_mapLock;
Mapping g_map;
// Used when there is no system root (or its file cannot be made).
ClockState g_localState;

ULONGLONG Load(const uint64_t *p) { return __atomic_load_n(p, __ATOMIC_ACQUIRE); }

// Puts the state into the mode the system setting "clock" names.
void ApplySettingMode(ClockState *s)
{
    std::string setting = plt_GetSetting("clock", "real");
    if (setting.compare(0, 8, "virtual:") == 0 || setting == "virtual") {
        ULONGLONG start = 0;
        if (setting.size() > 8) {
            char *end = nullptr;
            start = std::strtoull(setting.c_str() + 8, &end, 10);
            if (!end || *end)
                start = 0;
        }
        if (start == 0 || start > 0x7FFFFFFFFFFFFFFFull)
            start = PLT_DEFAULT_VIRTUAL_FILETIME;
        __atomic_store_n(&s->now, start, __ATOMIC_RELEASE);
        __atomic_store_n(&s->tickOffset, (int64_t)(PLT_VIRTUAL_TICK_START * 10000) - (int64_t)start,
                         __ATOMIC_RELEASE);
        __atomic_store_n(&s->mode, kModeVirtual, __ATOMIC_RELEASE);
    } else {
        __atomic_store_n(&s->mode, kModeReal, __ATOMIC_RELEASE);
    }
}

// Sets up a freshly mapped state once; later mappers wait until it is ready.
void InitOnce(ClockState *s)
{
    uint32_t expected = 0;
    if (__atomic_compare_exchange_n(&s->magic, &expected, kClockInitialising, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE)) {
        __atomic_store_n(&s->ownerPid, (uint32_t)getpid(), __ATOMIC_RELEASE);
        ApplySettingMode(s);
        __atomic_store_n(&s->magic, kClockMagic, __ATOMIC_RELEASE);
        return;
    }
    // Another mapper is setting it up; it only reads a setting meanwhile.
    for (int i = 0; i < 100000 && __atomic_load_n(&s->magic, __ATOMIC_ACQUIRE) != kClockMagic; ++i)
        sched_yield();
}

// A process that finds the clock file of a process that has ended starts
// afresh from the setting; while its owner lives, every process shares its clock.
void TakeOverFromEndedProcess(ClockState *s)
{
    uint32_t self = (uint32_t)getpid();
    uint32_t owner = __atomic_load_n(&s->ownerPid, __ATOMIC_ACQUIRE);
    if (owner == self || (owner != 0 && (kill((pid_t)owner, 0) == 0 || errno != ESRCH)))
        return;
    if (__atomic_compare_exchange_n(&s->ownerPid, &owner, self, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        ApplySettingMode(s);
}

// Maps the root's clock file; nullptr when it cannot be made.
ClockState *MapRootState(const std::string &root)
{
    std::string path = root + "/clock.state";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || (st.st_size < (off_t)sizeof(ClockState) && ftruncate(fd, sizeof(ClockState)) != 0)) {
        close(fd);
        return nullptr;
    }
    void *p = mmap(nullptr, sizeof(ClockState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        return nullptr;
    auto *s = static_cast<ClockState *>(p);
    InitOnce(s);
    TakeOverFromEndedProcess(s);
    return s;
}

// The clock state of the current system root. A mapping of an earlier root is
// left in place (another thread may still read it); roots change only between tests.
ClockState *State()
{
    std::string root = plt_RootDir();
    std::lock_guard<std::mutex> lock(g_mapLock);
    if (g_map.state && g_map.root == root)
        return g_map.state;
    ClockState *s = root.empty() ? nullptr : MapRootState(root);
    if (!s) {
        s = &g_localState;
        InitOnce(s);
    }
    g_map.root = root;
    g_map.state = s;
    return s;
}

bool IsVirtual(ClockState *s) { return __atomic_load_n(&s->mode, __ATOMIC_ACQUIRE) == kModeVirtual; }

// The system's UTC time as a FILETIME value.
ULONGLONG RealFileTime()
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return kUnixEpochFileTime + (ULONGLONG)ts.tv_sec * 10000000ull + (ULONGLONG)ts.tv_nsec / 100;
}

// Real time since the system started, in 100-ns units.
ULONGLONG RealTicks100()
{
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (ULONGLONG)ts.tv_sec * 10000000ull + (ULONGLONG)ts.tv_nsec / 100;
}

} // namespace

// Switches to virtual time from startFileTime (0 = the default start).
void plt_UseVirtualClock(ULONGLONG startFileTime)
{
    if (startFileTime == 0 || startFileTime > 0x7FFFFFFFFFFFFFFFull)
        startFileTime = PLT_DEFAULT_VIRTUAL_FILETIME;
    ClockState *s = State();
    __atomic_store_n(&s->now, startFileTime, __ATOMIC_RELEASE);
    __atomic_store_n(&s->tickOffset, (int64_t)(PLT_VIRTUAL_TICK_START * 10000) - (int64_t)startFileTime,
                     __ATOMIC_RELEASE);
    __atomic_store_n(&s->mode, kModeVirtual, __ATOMIC_RELEASE);
    sync_TakePart();
    sync_ClockChanged();
}

// Moves virtual time on by ms and lets the waiters look again.
void plt_AdvanceClock(DWORD ms)
{
    ClockState *s = State();
    if (!IsVirtual(s))
        return;
    __atomic_add_fetch(&s->now, (ULONGLONG)ms * 10000ull, __ATOMIC_ACQ_REL);
    sync_ClockChanged();
}

void clock_MoveTo(ULONGLONG fileTime)
{
    ClockState *s = State();
    if (!IsVirtual(s))
        return;
    ULONGLONG cur = Load(&s->now);
    while (cur < fileTime &&
           !__atomic_compare_exchange_n(&s->now, &cur, fileTime, true, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    }
}

// Moves virtual time on to at least fileTime and lets the waiters look again.
void plt_AdvanceClockTo(ULONGLONG fileTime)
{
    if (!IsVirtual(State()))
        return;
    clock_MoveTo(fileTime);
    sync_ClockChanged();
}

// Sets the virtual tick count now answers (ms); nothing in real mode.
void plt_SetVirtualTickCount(ULONGLONG ms)
{
    ClockState *s = State();
    if (!IsVirtual(s))
        return;
    __atomic_store_n(&s->tickOffset, (int64_t)(ms * 10000ull) - (int64_t)Load(&s->now), __ATOMIC_RELEASE);
}

// Switches to real time; virtual time is left where it stood.
void plt_UseRealClock()
{
    __atomic_store_n(&State()->mode, kModeReal, __ATOMIC_RELEASE);
    sync_ClockChanged();
}

// Whether the clock of this root runs on virtual time.
bool plt_IsVirtualClock()
{
    return IsVirtual(State());
}

// Goes back to the mode of the system setting "clock".
void plt_ResetClock()
{
    ApplySettingMode(State());
    sync_ClockChanged();
}

// The clock's UTC time in FILETIME units.
ULONGLONG plt_NowFileTime()
{
    ClockState *s = State();
    return IsVirtual(s) ? Load(&s->now) : RealFileTime();
}

// Tick count in 100-ns units (the performance counter).
ULONGLONG plt_Ticks100()
{
    ClockState *s = State();
    if (!IsVirtual(s))
        return RealTicks100();
    return Load(&s->now) + (ULONGLONG)__atomic_load_n(&s->tickOffset, __ATOMIC_ACQUIRE);
}

// Milliseconds of the tick count, from the same clock.
ULONGLONG plt_TickCount64()
{
    return plt_Ticks100() / 10000ull;
}

// The setting "timezone_bias_minutes"; 0 when unset or beyond a day.
LONG plt_TimeZoneBiasMinutes()
{
    long long bias = plt_GetSettingInt("timezone_bias_minutes", 0);
    // Windows' biases lie within a day either way; anything else is a damaged setting.
    return (bias < -1440 || bias > 1440) ? 0 : (LONG)bias;
}
