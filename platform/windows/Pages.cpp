// Through new: all of the module's memory comes from the heap that it is bound to.
#include "platform/Pages.h"

char* Platform::AllocatePages(std::size_t size) { return new char[size]; }

void Platform::FreePages(char* pages, std::size_t /*size*/) { delete[] pages; }
