// More of the probe module: it calls from inside what no host can reach.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "ShareDefine/HeapRedirector.h"
#include "platform/windows/Heap.h"

#define PROBE extern "C" __declspec(dllexport)
#define CHECK(condition) \
    if (!(condition)) return #condition

PROBE int HeapState() { return Platform::HeapState(); }
PROBE void BindAgain() { InitHeapRedirector(); }
PROBE void CheckAgain() { CheckHeapModule(); }

/// Makes the C runtime's heap look full to this module, by way of its import table.
PROBE void ExhaustRuntimeHeap() {
    DWORD before = 0;
    VirtualProtect(&__imp_malloc, sizeof __imp_malloc, PAGE_READWRITE, &before);
    __imp_malloc = [](std::size_t) -> void* { return nullptr; };
}

/// Five allocations, one resize and five frees. Returns the first check that fails.
PROBE const char* UseEveryAllocator() {
    delete new int;
    std::free(nullptr);
    std::free(std::malloc(0));

    auto* numbers = static_cast<int*>(std::calloc(2, sizeof(int)));
    CHECK(numbers[1] == 0);
    numbers[1] = 7;
    numbers = static_cast<int*>(std::realloc(numbers, 100'000));
    CHECK(numbers[1] == 7);
    std::free(numbers);
    CHECK(std::realloc(std::realloc(nullptr, 8), 0) == nullptr);

    const System::TMemoryManager manager = System::GetMemoryManager();
    numbers = static_cast<int*>(manager.AllocMem(2 * sizeof(int)));
    CHECK(numbers[1] == 0);
    const bool registered = manager.RegisterExpectedMemoryLeak(numbers);
    CHECK(manager.UnregisterExpectedMemoryLeak(numbers) == registered);
    manager.FreeMem(numbers);
    return registered ? "leaks registered" : "leaks refused";
}

/// With `size` too large for an int. Returns the first check that fails.
PROBE const char* AskForTooMuch(std::size_t size) {
    void* const block = std::malloc(8);
    CHECK(std::malloc(size) == nullptr);
    CHECK(std::realloc(block, size) == nullptr);
    CHECK(std::calloc(size, 1) == nullptr);
    CHECK(std::calloc(SIZE_MAX / size + 1, size) == nullptr);
    CHECK(new (std::nothrow) char[size] == nullptr);
    CHECK(System::GetMemoryManager().GetMem(size) == nullptr);
    CHECK(System::GetMemoryManager().AllocMem(size) == nullptr);
    std::free(block);
    return "all refused";
}
