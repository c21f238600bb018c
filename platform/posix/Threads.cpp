#include "platform/Threads.h"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <new>

#include "platform/posix/Shields.h"

namespace Platform {
namespace {

// A spinning thread tries five times, within some tens of microseconds. Each try takes the lock's
// cache line from its holder, so the pauses start long and double.
constexpr int FirstSpinPause = 64;
constexpr int LastSpinPause = 1024;

pthread_mutex_t* Mutex(unsigned char* storage) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}

void Pause(int count) {
    for (int i = 0; i < count; ++i) {
#ifdef __x86_64__
        __builtin_ia32_pause();
#else
        asm volatile("");
#endif
    }
}

}  // namespace

TLock::TLock() {
    static_assert(sizeof(pthread_mutex_t) <= sizeof m_Native);
    new (m_Native) pthread_mutex_t PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
}

TLock::~TLock() { pthread_mutex_destroy(Mutex(m_Native)); }

void TLock::Enter() {
    // Most holds are one short copy: far less than it costs to sleep and be woken.
    for (int pause = FirstSpinPause; pause <= LastSpinPause; pause *= 2) {
        if (pthread_mutex_trylock(Mutex(m_Native)) == 0) return;
        Pause(pause);
    }
    pthread_mutex_lock(Mutex(m_Native));
}

void TLock::Leave() { pthread_mutex_unlock(Mutex(m_Native)); }

struct TThread::TNative {
    TProcedure procedure;
    void* argument;
    pthread_t thread;
    sem_t resumed;

    static TNative& Of(TThread& owner) {
        return *std::launder(reinterpret_cast<TNative*>(owner.m_Native));
    }

    static void* Run(void* self) {
        auto& native = *static_cast<TNative*>(self);
        TEMP_FAILURE_RETRY(sem_wait(&native.resumed));
        native.procedure(native.argument);
        return nullptr;
    }
};

bool TThread::Create(TProcedure procedure, void* argument) {
    static_assert(sizeof(TNative) <= sizeof m_Native);
    auto* const native = new (m_Native) TNative{procedure, argument, {}, {}};
    sem_init(&native->resumed, 0, 0);

    // A thread inherits its creator's mask, so there is no moment at which it could take a signal.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const int error = pthread_create(&native->thread, nullptr, TNative::Run, native);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    if (error != 0) sem_destroy(&native->resumed);
    return error == 0;
}

void TThread::Resume() {
    sem_post(&TNative::Of(*this).resumed);
    // A new thread often waits for its creator's processor. Let it run now, while it has nothing
    // to do: later it would find work there, and keep the creator waiting for a whole time slice.
    sched_yield();
}

void TThread::Join() {
    TNative& native = TNative::Of(*this);
    const TCancelShield shield;
    pthread_join(native.thread, nullptr);
    sem_destroy(&native.resumed);
}

void SleepFor(int milliseconds) {
    const TCancelShield shield;
    timespec rest{milliseconds / 1000, milliseconds % 1000 * 1'000'000L};
    TEMP_FAILURE_RETRY(nanosleep(&rest, &rest));
}

std::int32_t CurrentProcessId() { return getpid(); }

std::int32_t CurrentThreadId() {
    // The kernel's name for a thread's CPU clock is ~id << 3 plus flags, and the C library builds
    // it from the id that it keeps, also across fork. gettid would be a system call for each line,
    // and a thread_local in a loaded module aborts the process when its first use finds no memory.
    clockid_t clock = 0;
    pthread_getcpuclockid(pthread_self(), &clock);
    return ~(clock >> 3);
}

}  // namespace Platform
