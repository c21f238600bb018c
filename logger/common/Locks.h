// The scope objects through which every lock of the logger is held.
#pragma once

#include <cstdint>

#include "platform/Threads.h"

class TLockObj {
public:
    explicit TLockObj(Platform::TLock& lock) : m_pLock(&lock) { m_pLock->Enter(); }
    TLockObj(const TLockObj&) = delete;
    TLockObj& operator=(const TLockObj&) = delete;
    ~TLockObj() { m_pLock->Leave(); }

private:
    Platform::TLock* m_pLock;
};

namespace SingletonEx {

/// A lock that knows how many holds are in force.
class CResGuard {
public:
    class CGuard {
    public:
        explicit CGuard(CResGuard& guard) : m_Guard(guard) { m_Guard.Guard(); }
        CGuard(const CGuard&) = delete;
        CGuard& operator=(const CGuard&) = delete;
        ~CGuard() { m_Guard.Unguard(); }

    private:
        CResGuard& m_Guard;
    };

    virtual ~CResGuard() = default;

    void Guard() {
        m_csGuard.Enter();
        ++m_nGuardCount;
    }

    void Unguard() {
        --m_nGuardCount;
        m_csGuard.Leave();
    }

private:
    Platform::TLock m_csGuard;
    std::int32_t m_nGuardCount = 0;
};

}  // namespace SingletonEx
