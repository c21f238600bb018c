// Lets the module throw while the heap is full, which is just when it has to.
//
// MinGW's C++ runtime keeps a reserve of memory for that, but on the way to it allocates two things
// at their first use, and overflows the stack when it cannot: each thread's record of exceptions in
// flight, and the reserve's own mutex.
#include <cxxabi.h>
#include <windows.h>

#include <mutex>  // Brings in pthread.h, if that is what the runtime uses.

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" ULONG _tls_index;
extern "C" char* _tls_start;

namespace __cxxabiv1 {

/// As the C++ ABI lays it out.
struct __cxa_eh_globals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

/// The loader copies this section for each thread. GCC's thread_local would go to the heap.
[[gnu::section(".tls$QUILLO")]] static __cxa_eh_globals s_Pattern{};

extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept {
    char** blocks = nullptr;  // This thread's, one for each module.
    asm volatile("movq %%gs:0x58, %0" : "=r"(blocks));
    const auto offset =
        reinterpret_cast<ULONG_PTR>(&s_Pattern) - reinterpret_cast<ULONG_PTR>(&_tls_start);
    return reinterpret_cast<__cxa_eh_globals*>(blocks[_tls_index] + offset);
}

extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }

}  // namespace __cxxabiv1

#ifdef __WINPTHREADS_VERSION
extern "C" int __real_pthread_mutex_init(pthread_mutex_t*, const pthread_mutexattr_t*);

/// Uses the reserve's mutex once at load, while there is still memory for it.
extern "C" int __wrap_pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* kind) {
    const int error = __real_pthread_mutex_init(mutex, kind);
    if (error == 0 && pthread_mutex_lock(mutex) == 0) pthread_mutex_unlock(mutex);
    return error;
}
#endif
// NOLINTEND(bugprone-reserved-identifier)
