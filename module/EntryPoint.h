#pragma once

#include <cstdint>

/// The loader's events, by the numbers that Windows gives them.
enum ELoaderEvent : std::uint32_t {
    leProcessDetach,
    leProcessAttach,
    leThreadAttach,
    leThreadDetach
};

/// Reports the event on the debug channel, and never refuses a load.
///
/// It has C++ linkage on purpose: MinGW's start-up code would call a C function of this name by
/// itself, before the static objects are built.
int DllEntryPoint(void* instance, std::uint32_t reason, void* reserved);
