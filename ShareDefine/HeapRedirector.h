// Binds the module's allocations to the process's shared memory manager, where there is one.
// Windows only: on Linux a host and its libraries share one allocator by construction.
#pragma once

/// Run once, by the module's first allocation. Returns 0 when the shared library can be neither
/// found nor loaded, and otherwise 1. Ends the process when the library is there but unusable.
int InitHeapRedirector();

/// Loads the shared library once more, and ends the process unless that gives the one we hold.
void CheckHeapModule();
