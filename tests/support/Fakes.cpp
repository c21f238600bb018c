// tests/CMakeLists.txt reads the symbols below and hands each to the linker's --wrap.
#include "tests/support/Fakes.h"

#include <cerrno>

#include "platform/Threads.h"

std::unique_ptr<TFakes> g_pFakes;

/// Declares Fake<name>, which stands in for the symbol, and Real<name>, which is the original.
#define INTERCEPT(symbol, result, name, ...)              \
    result Real##name(__VA_ARGS__) asm("__real_" symbol); \
    result Fake##name(__VA_ARGS__) asm("__wrap_" symbol)

using Platform::TFile;
using Platform::TLock;
using Platform::TThread;
using Platform::TWriteResult;

// The string is the mangled signature of the real function, so the two must change together.
INTERCEPT("_ZN8Platform15CurrentDateTimeENS_10EPrecisionE", System::TDateTime, Clock,
          Platform::EPrecision);
System::TDateTime FakeClock(Platform::EPrecision) {
    g_pFakes->clockReadings.fetch_add(1, std::memory_order_relaxed);
    errno = EDOM;  // As any call to the system may.
    return g_pFakes->now;
}

INTERCEPT("_ZN8Platform16HasConsoleWindowEv", bool, HasConsole);
bool FakeHasConsole() { return g_pFakes->hasConsole; }

INTERCEPT("_ZN8Platform17WriteDebugChannelEPKc", void, Debug, const char*);
void FakeDebug(const char* text) {
    if (g_pFakes->onDebugText) return g_pFakes->onDebugText(text);
    g_pFakes->debugTexts.Add(text);
}

INTERCEPT("_ZN8Platform19WriteStandardOutputEPKc", void, Echo, const char*);
void FakeEcho(const char* text) { g_pFakes->events.Add(std::string("echo ") + text); }

INTERCEPT("_ZN8Platform12ShowErrorBoxEPKcS1_", void, Box, const char*, const char*);
void FakeBox(const char* title, const char* text) {
    // A box shown under a lock gets another name in the record, so a test can tell the two apart.
    g_pFakes->events.Add((LocksHeld() == 0 ? "box " : "locked box ") +
                         (title + (": " + std::string(text))));
}

INTERCEPT("_ZN8Platform5TFile6AppendESt17basic_string_viewIcSt11char_traitsIcEE", TWriteResult,
          Append, TFile*, std::string_view);
TWriteResult FakeAppend(TFile* file, std::string_view bytes) {
    ++g_pFakes->writeCalls;
    // Runs before diskSpace is read, so the hook can still change what this write meets.
    if (g_pFakes->onWrite) g_pFakes->onWrite();
    const std::size_t space = g_pFakes->diskSpace;
    if (space == 0) return {0, TFakes::DiskFullCode};
    // With 10 bytes of space, a write of 25 is cut to 10 and leaves 0, so the next one returns
    // DiskFullCode. The real file gets the first part, as on a full disk.
    const TWriteResult result = RealAppend(file, bytes.substr(0, space));
    // SIZE_MAX stands for no limit and is not counted down.
    if (space != SIZE_MAX) g_pFakes->diskSpace -= result.written;
    return result;
}

INTERCEPT("_ZN8Platform7TThread6CreateEPFjPvES1_", bool, Create, TThread*, TThread::TProcedure,
          void*);
bool FakeCreate(TThread* thread, TThread::TProcedure procedure, void* argument) {
    return g_pFakes->canCreateThreads && RealCreate(thread, procedure, argument);
}

INTERCEPT("_Z20GetCallStackByLevelsii", std::unique_ptr<TEurekaStackList>, Stack, int, int);
std::unique_ptr<TEurekaStackList> FakeStack(int firstLevel, int maxLevels) {
    return g_pFakes->callStack ? g_pFakes->callStack() : RealStack(firstLevel, maxLevels);
}

INTERCEPT("_Z23ReleaseCallStackSymbolsv", void, ReleaseSymbols);
void FakeReleaseSymbols() {
    if (!g_pFakes->keepSymbols) RealReleaseSymbols();
}

// Kept for each thread, so one thread's locks never show in another's count.
static thread_local int t_nLocksHeld = 0;
int LocksHeld() { return t_nLocksHeld; }

INTERCEPT("_ZN8Platform5TLock5EnterEv", void, Enter, TLock*);
void FakeEnter(TLock* lock) {
    RealEnter(lock);
    // Counted only once the lock is held, not while waiting for it.
    ++t_nLocksHeld;
}

INTERCEPT("_ZN8Platform5TLock5LeaveEv", void, Leave, TLock*);
void FakeLeave(TLock* lock) {
    RealLeave(lock);
    // Comes after the real release, so the hook runs with none of these locks held and may take
    // one. Releasing that one brings the count back to 0 and calls the hook again.
    if (--t_nLocksHeld == 0 && g_pFakes->onLastLockReleased) g_pFakes->onLastLockReleased();
}
