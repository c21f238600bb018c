#pragma once

#include <cstdio>

#include "tests/support/Fixture.h"
#include "tests/support/Loader.h"

struct THostRun {
    std::string output;  ///< Standard output and standard error, byte for byte.
    TTexts lines;
    int status;  ///< 0 for a normal end.
};

/// Plays a scenario of the host program (see Host.h) in the current folder.
inline THostRun RunHost(const std::string& scenario, const std::string& module = QUILLO_MODULE,
                        const std::string& argument = "") {
    const std::string command =
        "\"" QUILLO_HOST "\" " + scenario + " \"" + module + "\" " + argument + " 2>&1";
#ifdef _WIN32
    // Wine starts its desktop at the first need. Were that the host's, it would inherit the pipe.
    GetDesktopWindow();
    std::FILE* const pipe = popen(("\"" + command + "\"").c_str(), "rb");
#else
    std::FILE* const pipe = popen(("exec " + command).c_str(), "r");
#endif
    THostRun run{};
    for (int byte = 0; (byte = std::fgetc(pipe)) != EOF;) run.output += static_cast<char>(byte);
    run.status = pclose(pipe);
    run.lines = Split(run.output, "\n");
    return run;
}
