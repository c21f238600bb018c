// A host that links the library. It writes its logs below the current folder.
#include <Quillo.h>

int main() {
    Quillo* log = GetLog();
    log->Start("logs/", "shop");
    log->Info("order %d shipped from %s", 42, "warehouse-7");
    log->Warn("only %d boxes left", 3);
    log->Error("order %d has no address", 43);
    Log_Free();
}
