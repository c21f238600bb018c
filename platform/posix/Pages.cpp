// Not malloc: it gives memory back only from the top of its heap, and a queue frees the bottom.
#include "platform/Pages.h"

#include <sys/mman.h>

#include <new>

char* Platform::AllocatePages(std::size_t size) {
    void* const pages = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(pages);
}

void Platform::FreePages(char* pages, std::size_t size) { munmap(pages, size); }
