// This loader has no entry point and no thread events. A static object stands in for the entry
// point: it is built after the others, so it is destroyed before them, at dlclose as at exit.
#include "module/EntryPoint.h"

namespace {

struct TProcessEvents {
    TProcessEvents() { DllEntryPoint(nullptr, leProcessAttach, nullptr); }
    ~TProcessEvents() { DllEntryPoint(nullptr, leProcessDetach, nullptr); }
};

// Whatever the link order, this comes after every static object that has an init_priority.
const TProcessEvents s_ProcessEvents;

}  // namespace
