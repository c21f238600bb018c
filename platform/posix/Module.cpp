#include "platform/Module.h"

#include <dlfcn.h>
#include <link.h>

#include <new>

namespace Platform {

void* RetainModule() {
    // By the loader's own name for us, which holds even when the file has moved since.
    Dl_info info{};
    void* self = nullptr;
    dladdr1(reinterpret_cast<void*>(&RetainModule), &info, &self, RTLD_DL_LINKMAP);
    void* const reference = dlopen(static_cast<link_map*>(self)->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (reference == nullptr) throw std::bad_alloc();
    return reference;
}

void ReleaseModule(void* reference) { dlclose(reference); }

}  // namespace Platform
