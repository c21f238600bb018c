// A stand-in for the shared memory manager. The build makes variants of it that lack entries.
#include "tests/windows/StandInHeap.h"

#include <windows.h>

namespace {

THeapCounts g_Counts{};
bool g_bProcessEnding = false;

/// Stands in front of each block, to tell ours from any other heap's.
struct alignas(16) THeader {
    unsigned mark;
};
constexpr unsigned Mark = 0x5AFEB10C;

void Require(bool condition, const char* complaint) {
    if (condition) return;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), complaint, lstrlenA(complaint), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
}

THeader* HeaderOf(void* block) {
    Require(!g_bProcessEnding, "heap used after the other threads were killed\n");
    Require(block != nullptr && static_cast<THeader*>(block)[-1].mark == Mark, "foreign block\n");
    return static_cast<THeader*>(block) - 1;
}

void* Allocate(int size, int fill) {
    Require(size > 0, "size out of range\n");
    if (g_Counts.failAfter == 0) return nullptr;
    if (g_Counts.failAfter > 0) --g_Counts.failAfter;
    InterlockedIncrement(&g_Counts.allocations);
    auto* const header = static_cast<THeader*>(HeapAlloc(g_Counts.heap, 0, sizeof(THeader) + size));
    header->mark = Mark;
    return memset(header + 1, fill, size);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) g_Counts.heap = HeapCreate(0, 0, 0);
    if (reason == DLL_PROCESS_DETACH) g_bProcessEnding = true;
    return TRUE;
}

THeapCounts* Counts() { return &g_Counts; }

void* SysGetMem(int size) { return Allocate(size, 0xCD); }

void* SysAllocMem(int size) {
    InterlockedIncrement(&g_Counts.zeroedAllocations);
    return Allocate(size, 0);
}

int SysFreeMem(void* block) {
    THeader* const header = HeaderOf(block);
    header->mark = 0;
    InterlockedIncrement(&g_Counts.frees);
    return HeapFree(g_Counts.heap, 0, header) != FALSE ? 0 : 1;
}

void* SysReallocMem(void* block, int size) {
    Require(size > 0, "size out of range\n");
    InterlockedIncrement(&g_Counts.resizes);
    void* const moved = HeapReAlloc(g_Counts.heap, 0, HeaderOf(block), sizeof(THeader) + size);
    return static_cast<THeader*>(moved) + 1;
}

bool SysRegisterExpectedMemoryLeak(void*) { return InterlockedIncrement(&g_Counts.leakCalls) > 0; }
bool SysUnregisterExpectedMemoryLeak(void*) {
    return InterlockedIncrement(&g_Counts.leakCalls) > 0;
}

void HeapAddRef() {
    ++g_Counts.references;
    OutputDebugStringA("HeapAddRef");
}

void HeapRelease() {
    ++g_Counts.releases;
    OutputDebugStringA("HeapRelease");
}

}  // extern "C"
