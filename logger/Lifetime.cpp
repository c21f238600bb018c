// The one logger object: how it comes to be, and how it ends.
#include <memory>

#include "logger/TQuillo.h"
#include "platform/CallStack.h"
#include "platform/DateTime.h"
#include "platform/Host.h"
#include "platform/Module.h"

namespace {

constexpr int NoWriterThread = -1;

std::atomic<Quillo*> s_pLog = nullptr;
/// The module's reference on itself, while s_pLog is set: the writer thread runs in its code.
void* s_hModule = nullptr;
/// The priority builds it before the entry point reports the attach, whatever the link order.
[[gnu::init_priority(1000)]] SingletonEx::CResGuard s_ResGuard;

TConsoleLevels DefaultConsoleLevels() {
    if (!Platform::HasConsoleWindow()) return {};
    return {clInfo, clPyError, clError, clFatal};
}

}  // namespace

TQuillo::TQuillo(const TFixedSettings& settings)
    : m_bEnabled(settings.enabled),
      m_sTag(settings.tag),
      m_nRotateMode(settings.rotateMode),
      m_nMaxFileSize(settings.maxFileSize),
      m_fnMessageHook(settings.messageHook),
      m_asPrefixes(BuildPrefixes(m_sTag)),
      m_nProcessId(Platform::CurrentProcessId()),
      m_setConsoleLevels(DefaultConsoleLevels()),
      m_nLastHour(Platform::HourNumber(Platform::CurrentDateTime())),
      m_nLastDay(CurrentDay()) {
    if (!m_hThread.Create(WriterThread, this)) throw int{NoWriterThread};
}

TQuillo::~TQuillo() {
    m_bRunning = false;
    m_hThread.Resume();  // In case Start never ran.
    m_hThread.Join();
    m_hFile.Close();
    m_hErrorFile.Close();
    ReleaseCallStackSymbols();
}

void TQuillo::Destroy() {
    void* const module = s_hModule;
    TQuillo::~TQuillo();
    ::operator delete(this);
    s_pLog.store(nullptr, std::memory_order_release);
    Platform::ReleaseModule(module);  // Must stay last: this code may go with it.
}

Quillo* GetLog() {
    if (Quillo* const log = s_pLog.load(std::memory_order_acquire)) return log;

    // Taken outside the guard: a thread that holds the loader's lock may be waiting for the guard.
    std::unique_ptr<void, void (*)(void*)> module(Platform::RetainModule(),
                                                  Platform::ReleaseModule);
    const SingletonEx::CResGuard::CGuard guard(s_ResGuard);
    if (s_pLog.load(std::memory_order_relaxed) == nullptr) {
        Quillo* const log = new TQuillo();
        s_hModule = module.release();
        s_pLog.store(log, std::memory_order_release);
    }
    return s_pLog.load(std::memory_order_relaxed);
}

void Log_Free() {
    if (Quillo* const log = s_pLog.load(std::memory_order_acquire)) log->Destroy();
}
