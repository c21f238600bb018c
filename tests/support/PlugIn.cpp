// A plug-in of the host, which is handed the logger and may be unloaded before it.
#include <Quillo.h>

extern "C" [[gnu::visibility("default")]] void FailInPlugIn(Quillo* log) {
    log->Error("in the plug-in");
    log->SetFileName("named-by-plug-in");
}

extern "C" [[gnu::visibility("default")]] void FailAtExit(Quillo* log) {
    static const struct TLastWords {
        Quillo* log;
        ~TLastWords() { log->Error("last words"); }
    } lastWords{log};
}
