// Where the C++ runtime keeps each thread's exceptions in flight.
//
// MinGW's own version allocates that place at a thread's first throw, and crashes when it cannot;
// but a first throw is just what a full heap brings about. This one lies in the block that the
// loader sets aside for every thread, which GCC's thread_local does not use.
#include <cxxabi.h>
#include <windows.h>

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" ULONG _tls_index;
extern "C" char* _tls_start;

namespace __cxxabiv1 {

/// As the C++ ABI lays it out.
struct __cxa_eh_globals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

/// The loader copies this section for each thread.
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
// NOLINTEND(bugprone-reserved-identifier)
