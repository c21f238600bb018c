// Linked with the module's own objects into a second module, to show when static objects are built
// and destroyed.
#include "platform/Host.h"

namespace {

struct TStaticProbe {
    TStaticProbe() { Platform::WriteDebugChannel("static initialisation"); }
    ~TStaticProbe() { Platform::WriteDebugChannel("finalisation"); }
};

/// With the priority of the logger's own static object.
[[gnu::init_priority(1000)]] const TStaticProbe s_Probe;

}  // namespace
