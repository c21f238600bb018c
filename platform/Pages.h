// Large blocks that really leave the process when they are freed.
#pragma once

#include <cstddef>

namespace Platform {

/// Throws std::bad_alloc.
char* AllocatePages(std::size_t size);
void FreePages(char* pages, std::size_t size);

}  // namespace Platform
