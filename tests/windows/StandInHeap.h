#pragma once

/// What the stand-in for the shared memory manager has been asked. Its export "Counts" gives them.
struct THeapCounts {
    long allocations, zeroedAllocations, resizes, frees, leakCalls;
    void* heap;
    long references, releases;
    long failAfter = -1;  ///< When not negative, the number of allocations that will still succeed.
};
