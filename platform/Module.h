// This module as its loader sees it.
#pragma once

namespace Platform {

/// Takes a load reference on this module, so that no host can unload it. Throws std::bad_alloc.
void* RetainModule();

/// Gives the reference back. If it is the last, the module is gone when this returns, so every
/// function between the host's call and this one must end in a jump to the next.
void ReleaseModule(void* reference);

}  // namespace Platform
