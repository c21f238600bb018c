// A separate host program for what only a whole process can show. It loads the built module, plays
// one scenario, and prints what it sees, a line each.
//
// Usage: quillo_host SCENARIO MODULE [ARGUMENT]
#pragma once

#include <map>
#include <string>

#include "tests/support/Loader.h"

constexpr int HangSeconds = 60;

using TScenario = void (*)(const char* module, const char* argument);
using TScenarios = std::map<std::string, TScenario>;

/// Prints a line at once; also safe inside the loader and at exit.
[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...);

// Defined once for each system.

/// The scenarios that only this system has.
TScenarios SystemScenarios();
/// Makes a crash or a hang, on whichever thread, end the process with a failure.
void FailOnCrashOrHang();
/// From now on each text on the debug channel is printed, behind "debug: ".
void WatchDebugChannel();
/// From now on each message box is printed as "title: text", and dismissed.
void WatchMessageBoxes();
/// Gives the process a console, or takes it away. Standard output stays where it was.
void SetConsole(bool wanted);
void WriteOutput(const char* bytes, std::size_t size);
[[noreturn]] void KillThisProcess();
