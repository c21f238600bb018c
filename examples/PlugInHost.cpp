// A host that loads the library at run time, as plug-in hosts do. It writes its logs below the
// current folder.
//
// Usage: plug_in_host PATH-OF-THE-MODULE
#include <Quillo.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
static HMODULE Load(const char* path) { return LoadLibraryA(path); }
static void* Find(HMODULE module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}
static void Unload(HMODULE module) { FreeLibrary(module); }
#else
#include <dlfcn.h>
static void* Load(const char* path) { return dlopen(path, RTLD_NOW); }
static void* Find(void* module, const char* name) { return dlsym(module, name); }
static void Unload(void* module) { dlclose(module); }
#endif

static void CountAlarm(void* alarms, std::int32_t /*level*/, const char* /*text*/) {
    ++*static_cast<int*>(alarms);
}

int main(int argc, char** argv) {
    auto* const module = argc == 2 ? Load(argv[1]) : nullptr;
    if (module == nullptr) {
        std::fprintf(stderr, "Give the path of libQuillo.so or Quillo.dll.\n");
        return 1;
    }
    const auto getLog = reinterpret_cast<decltype(&GetLog)>(Find(module, "GetLog"));
    const auto logFree = reinterpret_cast<decltype(&Log_Free)>(Find(module, "Log_Free"));

    int alarms = 0;
    Quillo* log = getLog();
    log->Start("logs/", "plug-in");
    log->SetConsoleLevels({clFatal});
    log->SetLevelHook({CountAlarm, &alarms});
    log->LogInfo("loaded %s", argv[1]);
    log->LogError("order %d has no address", 43);
    const System::AnsiString when = log->GetLastErrorTime();
    logFree();
    Unload(module);

    std::printf("%d alarm, at %s\n", alarms, when.c_str());  // A text outlives the module.
}
