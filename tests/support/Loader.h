// Loading the built module at run time, as a plug-in host does.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <Quillo.h>

#include <cstdio>

/// Stays loaded until Unload, so that a test can leave a module loaded at exit.
class TModule {
public:
    explicit TModule(const char* path) : m_Path(path), m_Handle(Load(path)) {
        // A failed load ends the process, so the other methods can count on a handle.
        if (m_Handle != nullptr) return;
        std::fprintf(stderr, "cannot load %s\n", path);
        std::abort();
    }

    template <class TFunction>
    TFunction* Find(const char* name) const {
        // The caller must name the right type: nothing checks the cast.
        return reinterpret_cast<TFunction*>(Symbol(name));
    }

    Quillo* GetLog() const { return Find<Quillo*()>("GetLog")(); }
    void Log_Free() const { Find<void()>("Log_Free")(); }

#ifdef _WIN32
    void Unload() const { FreeLibrary(static_cast<HMODULE>(m_Handle)); }
    // Asks by path and adds no reference, so it also works after Unload.
    bool IsLoaded() const { return GetModuleHandleA(m_Path) != nullptr; }

private:
    static void* Load(const char* path) { return LoadLibraryA(path); }
    void* Symbol(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_Handle), name));
    }
#else
    void Unload() const { dlclose(m_Handle); }
    bool IsLoaded() const {
        void* const again = dlopen(m_Path, RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD loads nothing, but a hit adds a reference. dlclose gives it back, or this
        // question would keep the module loaded.
        return again != nullptr && dlclose(again) == 0;
    }

private:
    static void* Load(const char* path) { return dlopen(path, RTLD_NOW); }
    void* Symbol(const char* name) const { return dlsym(m_Handle, name); }
#endif

    // Not a copy: the caller's text must live as long as this object is asked IsLoaded.
    const char* m_Path;
    void* m_Handle;
};
