// What the built library costs a host, as ratios to two floors measured in the same run:
//
//     FORMAT   one snprintf of the whole five-field line
//     WRITE    one bare append of such a line, to a file in the same folder
//
// Usage: quillo_benchmark FOLDER [ROUNDS]
#include <Quillo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int BurstLines = 20'000;
constexpr int LongRunLines = 100'000;
constexpr int BacklogLines = 1'000'000;

std::filesystem::path g_Folder;  ///< Emptied before each measurement.

template <class TWork>
double Nanoseconds(TWork work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

template <class TCall>
double NanosecondsEach(int count, TCall call) {
    return Nanoseconds([&] {
               for (int i = 0; i < count; ++i) call(i);
           }) /
           count;
}

Quillo* QuietLog() {
    Quillo* const log = GetLog();
    log->SetConsoleLevels({});
    return log;
}

Quillo* StartedLog() {
    Quillo* const log = QuietLog();
    log->Start((g_Folder / "").c_str(), "bench");
    return log;
}

void Ship(Quillo* log, int i) { log->Info("order %d shipped from %s", i, "warehouse-7"); }

int FormatLine(char (&line)[128], int i) {
    // Through volatile, so that the compiler cannot do any of the work beforehand.
    const char* volatile format = "%s\t%s\t%d\t%d\torder %d shipped from %s\r\n";
    return std::snprintf(line, sizeof line, format, "Info:()", "2024-05-07T13:05:09", 12345, 12346,
                         i, "warehouse-7");
}

double Format() {
    char line[128];
    return NanosecondsEach(LongRunLines, [&](int i) { FormatLine(line, i); });
}

double Write() {
    char line[128];
    const int length = FormatLine(line, LongRunLines / 2);
    const int file = open((g_Folder / "floor.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    const double each = NanosecondsEach(LongRunLines, [&](int) {
        if (write(file, line, length) != length) std::abort();
    });
    close(file);
    return each;
}

double OneThread() {
    Quillo* const log = StartedLog();
    return NanosecondsEach(BurstLines, [log](int i) { Ship(log, i); });
}

double FourThreads() {
    constexpr int Threads = 4;
    Quillo* const log = StartedLog();
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads(Threads);
    for (std::thread& thread : threads) {
        thread = std::thread([&] {
            ++ready;
            while (!go) std::this_thread::yield();
            for (int i = 0; i < BurstLines / Threads; ++i) Ship(log, i);
        });
    }
    while (ready != Threads) std::this_thread::yield();
    return Nanoseconds([&] {
               go = true;
               for (std::thread& thread : threads) thread.join();
           }) /
           BurstLines;
}

double UntilWritten() {
    Quillo* const log = StartedLog();
    return Nanoseconds([log] {
               for (int i = 0; i < LongRunLines; ++i) Ship(log, i);
               Log_Free();
           }) /
           LongRunLines;
}

double KeptOut() {
    Quillo* const log = StartedLog();
    log->SetFileLevels({flError});
    return NanosecondsEach(LongRunLines, [log](int i) { Ship(log, i); });
}

double DebugModeOff() {
    Quillo* const log = StartedLog();
    return NanosecondsEach(LongRunLines, [log](int i) {
        log->LogDebug("order %d shipped from %s", i, "warehouse-7");
    });
}

double ErrorLine() {
    Quillo* const log = StartedLog();
    return NanosecondsEach(
        BurstLines, [log](int i) { log->LogError("order %d shipped from %s", i, "warehouse-7"); });
}

double ErrorWithStack() {
    Quillo* const log = StartedLog();
    const auto call = [log](int i) { log->Error("order %d shipped from %s", i, "warehouse-7"); };
    call(0);
    return NanosecondsEach(1000, call);
}

double ResidentBytes() {
    double pages = 0;
    std::ifstream("/proc/self/statm") >> pages >> pages;
    return pages * getpagesize();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintRatio(const char* work, double ratio, const char* unit, double goal = 0) {
    std::printf("%-44s %6.2f x %-12s", work, ratio, unit);
    if (goal != 0) std::printf(" goal %-5g %s", goal, ratio <= goal ? "met" : "MISSED");
    std::printf("\n");
}

void EmptyFolder() {
    std::filesystem::remove_all(g_Folder);
    std::filesystem::create_directories(g_Folder);
}

void ReportSpeed(int rounds) {
    struct TRow {
        const char* work;
        double (*measure)();
        double (*floor)();
        double goal;
    };
    const TRow rows[] = {
        {"Info, one thread", OneThread, Format, 3},
        {"Info, four threads, wall time for each line", FourThreads, Format, 6},
        {"100,000 lines until Log_Free returns", UntilWritten, Write, 1.25},
        {"Info kept out by the level set", KeptOut, Format, 0.3},
        {"LogDebug with debug mode off", DebugModeOff, Format, 0.3},
        {"LogError", ErrorLine, Write, 4},
        {"Error with its call stack", ErrorWithStack, Write, 50},
    };
    std::vector<double> formats;
    std::vector<double> writes;
    for (const TRow& row : rows) {
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            // Each beside a floor of its own, as a machine's speed drifts.
            EmptyFolder();
            const double floor = row.floor();
            ratios.push_back(row.measure() / floor);
            Log_Free();
            (row.floor == Format ? formats : writes).push_back(floor);
        }
        PrintRatio(row.work, Median(ratios), row.floor == Format ? "FORMAT" : "WRITE", row.goal);
    }
    std::printf("Medians of %d rounds. FORMAT was %.0f ns, WRITE %.0f ns.\n\n", rounds,
                Median(formats), Median(writes));
}

/// Queues the lines before Start, and watches the process's resident memory as they drain.
void ReportBacklog() {
    constexpr int Slices = 100;
    EmptyFolder();
    Quillo* const log = QuietLog();
    const double before = ResidentBytes();
    std::vector<double> costs(Slices);
    int number = 0;
    for (double& cost : costs) {
        cost = NanosecondsEach(BacklogLines / Slices, [&](int) { Ship(log, number++); });
    }
    const double full = ResidentBytes() - before;

    const auto residentAt = [&](int queueLength) {
        while (log->GetQueueLength() > queueLength) usleep(1000);
        return ResidentBytes() - before;
    };
    const std::string path = StartedLog()->GetFileName();
    const double half = residentAt(BacklogLines / 2);
    const double drained = residentAt(0);
    Log_Free();

    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    PrintRatio("Memory for a backlog of 1,000,000 lines", full / bytes, "their bytes", 1.5);
    PrintRatio("  when half of them are written", half / bytes, "their bytes");
    PrintRatio("  when all are written", drained / bytes, "their bytes");
    PrintRatio("  a call in its last tenth",
               Median({costs.end() - Slices / 10, costs.end()}) /
                   Median({costs.begin(), costs.begin() + Slices / 10}),
               "the first");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
    if (argc < 2 || rounds < 1) {
        std::fprintf(stderr, "usage: quillo_benchmark FOLDER [ROUNDS]\n");
        return 2;
    }
    g_Folder = std::filesystem::path(argv[1]) / "benchmark-logs";
    ReportSpeed(rounds);
    ReportBacklog();
    std::filesystem::remove_all(g_Folder);
}
