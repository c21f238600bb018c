// Linked with the module's own objects into a second module, to show when static objects are built
// and destroyed.
#include "platform/Host.h"

namespace {

const struct TStaticProbe {
    TStaticProbe() { Platform::WriteDebugChannel("static initialisation"); }
    ~TStaticProbe() { Platform::WriteDebugChannel("finalisation"); }
} s_Probe;

}  // namespace
