/*
 * Keeps the native lock and thread state inside byte arrays of the owning objects, built there by
 * placement new, with a size check at compile time. A thread is created suspended: Create, then
 * Resume, then Join, since joining a thread that was never resumed would wait for ever.
 */
#include "platform/Threads.h"

#include <windows.h>

#include <new>

namespace Platform {
namespace {

constexpr DWORD SpinCount = 1000;

CRITICAL_SECTION* Section(unsigned char* storage) {
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}

}  // namespace

TLock::TLock() {
    static_assert(sizeof(CRITICAL_SECTION) <= sizeof m_Native);
    InitializeCriticalSectionAndSpinCount(new (m_Native) CRITICAL_SECTION, SpinCount);
}

TLock::~TLock() { DeleteCriticalSection(Section(m_Native)); }

void TLock::Enter() { EnterCriticalSection(Section(m_Native)); }

void TLock::Leave() { LeaveCriticalSection(Section(m_Native)); }

struct TThread::TNative {
    TProcedure procedure;
    void* argument;
    HANDLE thread;

    static TNative& Of(TThread& owner) {
        return *std::launder(reinterpret_cast<TNative*>(owner.m_Native));
    }

    static DWORD WINAPI Run(void* self) {
        const auto& native = *static_cast<TNative*>(self);
        return native.procedure(native.argument);
    }
};

bool TThread::Create(TProcedure procedure, void* argument) {
    static_assert(sizeof(TNative) <= sizeof m_Native);
    auto* const native = new (m_Native) TNative{procedure, argument, nullptr};
    // The new thread reads its procedure from the owner's storage, so the owner must stay in place
    // until Join returns. Starting suspended also means that the handle is stored before the
    // procedure runs.
    native->thread = CreateThread(nullptr, 0, TNative::Run, native, CREATE_SUSPENDED, nullptr);
    return native->thread != nullptr;
}

void TThread::Resume() { ResumeThread(TNative::Of(*this).thread); }

void TThread::Join() {
    WaitForSingleObject(TNative::Of(*this).thread, INFINITE);
    CloseHandle(TNative::Of(*this).thread);
}

void SleepFor(int milliseconds) { Sleep(milliseconds); }

std::int32_t CurrentProcessId() { return static_cast<std::int32_t>(GetCurrentProcessId()); }

std::int32_t CurrentThreadId() { return static_cast<std::int32_t>(GetCurrentThreadId()); }

}  // namespace Platform
