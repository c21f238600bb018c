// Locks and threads. The system's own objects lie in opaque storage, so that their headers stay
// out of the logger.
#pragma once

#include <cstdint>

namespace Platform {

/// A re-entrant lock. A thread that finds it taken spins briefly, then sleeps.
class TLock {
public:
    TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;
    ~TLock();

    void Enter();
    void Leave();

private:
    alignas(8) unsigned char m_Native[48];
};

/// A thread that is created held back, and takes none of the host's signals.
class TThread {
public:
    using TProcedure = std::uint32_t (*)(void* argument);

    TThread() = default;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    /// False when the system has no thread to give. After true, Join must follow.
    [[nodiscard]] bool Create(TProcedure procedure, void* argument);
    /// Lets the thread run; changes nothing when it runs already.
    void Resume();
    /// Waits for the procedure to return, then gives the thread back to the system.
    void Join();

private:
    struct TNative;

    alignas(8) unsigned char m_Native[64];
};

void SleepFor(int milliseconds);

/// The ids that the system's own tools show. The thread's costs no system call.
std::int32_t CurrentProcessId();
std::int32_t CurrentThreadId();

}  // namespace Platform
