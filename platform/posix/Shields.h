// Scopes that keep what we do from ending the host.
#pragma once

#include <pthread.h>

#include <csignal>

namespace Platform {

/// Puts off a thread's cancellation, which in a destructor would abort the process, and elsewhere
/// would leave a switch of files half done or a descriptor open.
class TCancelShield {
public:
    TCancelShield() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_nBefore); }
    TCancelShield(const TCancelShield&) = delete;
    TCancelShield& operator=(const TCancelShield&) = delete;
    ~TCancelShield() { pthread_setcancelstate(m_nBefore, nullptr); }

private:
    int m_nBefore = 0;
};

/// A write to a closed pipe, or past the limit on file sizes, raises a signal that ends the
/// process. Within this scope such a write only fails, and the host never sees the signal.
class TWriteSignalShield {
public:
    TWriteSignalShield() {
        sigemptyset(&m_Blocked);
        for (const int number : Signals) sigaddset(&m_Blocked, number);
        pthread_sigmask(SIG_BLOCK, &m_Blocked, &m_Before);
        sigpending(&m_PendingBefore);
    }
    TWriteSignalShield(const TWriteSignalShield&) = delete;
    TWriteSignalShield& operator=(const TWriteSignalShield&) = delete;

    ~TWriteSignalShield() {
        const TCancelShield shield;
        for (const int number : Signals) {
            if (sigismember(&m_PendingBefore, number) == 1) sigdelset(&m_Blocked, number);
        }
        const timespec noWait{};
        while (sigtimedwait(&m_Blocked, nullptr, &noWait) > 0) continue;
        pthread_sigmask(SIG_SETMASK, &m_Before, nullptr);
    }

private:
    static constexpr int Signals[] = {SIGPIPE, SIGXFSZ};

    sigset_t m_Blocked{};
    sigset_t m_Before{};
    sigset_t m_PendingBefore{};  ///< The host's own, which are left for it.
};

}  // namespace Platform
