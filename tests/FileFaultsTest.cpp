// The obstacles here stop root too: a file where a folder should be, and the other way round.
#include <fstream>

#include "tests/support/Fixture.h"

namespace {

const auto MainFailure = StartsWith("WriteFile failed!LastError = ");
const auto ErrorFailure = StartsWith("WriteFatalErrorFile fail:GetLastError() = ");

class FileFaults : public TLoggerTest {
protected:
    /// The next `count` debug texts, which the writer thread may still have to send.
    static TTexts AwaitDebugTexts(std::size_t count) {
        TTexts texts;
        WaitUntil([&] {
            for (std::string& text : g_pFakes->debugTexts.Take()) texts.push_back(text);
            return texts.size() >= count;
        });
        return texts;
    }

    // Call it after one message was lost and the obstacle was removed. Checks that an idle writer
    // neither writes nor spins, then that a new message reaches both files.
    static void ExpectLoggingResumes() {
        // With no line to write, nothing is retried, and the writer sleeps between its checks.
        const auto start = std::chrono::steady_clock::now();
        const int writes = g_pFakes->writeCalls;
        g_pFakes->clockReadings = 0;
        Platform::SleepFor(30);
        const int checks = g_pFakes->clockReadings;
        // One check per elapsed millisecond is the ceiling: over 30 ms a writer that spins would
        // read the clock far more than 30 times.
        EXPECT_LE(checks,
                  (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(1));
        EXPECT_EQ(g_pFakes->writeCalls, writes);

        GetLog()->LogError("back");
        // The lost message failed in both files but counts as one failure.
        EXPECT_EQ(GetLog()->GetFailureTotal(), 1);
        Log_Free();
        EXPECT_THAT(g_pFakes->debugTexts.Take(), IsEmpty());
        EXPECT_THAT(Files(), ElementsAre(ErrorLog, MainLog));
        EXPECT_THAT(ReadMessages(MainLog), ElementsAre("Error:() back"));
        EXPECT_THAT(ReadMessages(ErrorLog), ElementsAre("Error:() back"));
    }
};

TEST_F(FileFaults, AFolderThatCannotBeMadeIsTriedAgainBeforeEachWrite) {
    std::ofstream("logs") << "in the way";
    const auto cannotCreate = [](const char* folder) {
        const std::string text = "Create " + Native(folder) + " failed!Exception:";
        return AllOf(StartsWith(text), Not(text));
    };
    const auto mainFolder = cannotCreate("logs/2024-05/app_Log/07/");
    const auto errorFolder = cannotCreate("logs/2024-05/app_ErrorLog/07/");

    Started();
    EXPECT_THAT(AwaitDebugTexts(3), ElementsAre(mainFolder, StartsWith("Quillo::"), errorFolder));
    GetLog()->LogError("lost");
    // The writer thread and the caller report side by side here, so the order of the texts is left
    // open.
    EXPECT_THAT(AwaitDebugTexts(4),
                testing::UnorderedElementsAre(mainFolder, MainFailure, errorFolder, ErrorFailure));
    fs::remove("logs");
    ExpectLoggingResumes();
}

TEST_F(FileFaults, AFileThatCannotBeOpenedIsTriedAgainBeforeEachWrite) {
    // A folder under the log file's own name keeps the file from being opened.
    for (const char* const path : {MainLog, ErrorLog}) fs::create_directories(path);
    Started()->LogError("lost");
    EXPECT_THAT(AwaitDebugTexts(3),
                testing::UnorderedElementsAre(StartsWith("Quillo::"), MainFailure, ErrorFailure));
    for (const char* const path : {MainLog, ErrorLog}) fs::remove(path);
    std::ofstream{MainLog};  // The retry must not take it for a finished one.
    ExpectLoggingResumes();
}

TEST_F(FileFaults, AFullDiskIsReportedWithTheCodeOfTheWrite) {
    g_pFakes->diskSpace = 0;
    Started()->LogError("lost");
    EXPECT_THAT(AwaitDebugTexts(3), testing::UnorderedElementsAre(
                                        StartsWith("Quillo::"), "WriteFile failed!LastError = 4711",
                                        "WriteFatalErrorFile fail:GetLastError() = 4711"));
    g_pFakes->diskSpace = SIZE_MAX;
    ExpectLoggingResumes();
}

TEST_F(FileFaults, TheLineAfterAShortWriteStartsOnALineOfItsOwn) {
    // Room for "Info" and nothing of the rest of the line.
    g_pFakes->diskSpace = 4;
    Started()->Info("torn");
    EXPECT_THAT(AwaitDebugTexts(2).back(), MainFailure);
    g_pFakes->diskSpace = SIZE_MAX;
    GetLog()->Info("whole");
    GetLog()->Info("next");
    Log_Free();
    EXPECT_THAT(Split(ReadFile(MainLog), "\r\n"),
                ElementsAre("Info", EndsWith("\twhole"), EndsWith("\tnext")));
    // Three lines took three writes, so the break that ends the fragment goes out together with
    // the line after it.
    EXPECT_EQ(g_pFakes->writeCalls, 3);
}

TEST_F(FileFaults, AFragmentIsEndedExactlyOnceAndInItsOwnFile) {
    // Each case lists the space left for successive attempts, then what must stand before the next
    // whole line. After "Erro", space 2 takes exactly the missing CR LF and none is added later;
    // space 1 takes only the CR, so a full CR LF follows it; space 3 also lets in an "E", a new
    // fragment with a break of its own.
    const std::pair<std::vector<std::size_t>, std::string> cases[] = {
        {{4}, "Erro\r\n"},      {{4, 0}, "Erro\r\n"},      {{4, 2}, "Erro\r\n"},
        {{4, 1}, "Erro\r\r\n"}, {{4, 3}, "Erro\r\nE\r\n"},
    };
    for (const auto& [spaces, beginning] : cases) {
        Reset();
        GetLog()->SetFileName("a");
        for (const std::size_t space : spaces) {
            g_pFakes->diskSpace = space;
            GetLog()->LogError("torn");
        }
        g_pFakes->diskSpace = SIZE_MAX;
        EXPECT_EQ(GetLog()->GetFailureTotal(), std::ssize(spaces));
        // The logger that tore a's file writes to b first, where no break may appear. The whole
        // line in a comes from a new logger, which has not seen the failed write.
        for (const char* const name : {"b", "a"}) {
            GetLog()->SetFileName(name);
            GetLog()->LogError("whole");
            Log_Free();
        }
        EXPECT_THAT(ReadFile("2024-05/a_ErrorLog/07/2024-05-07-13.log"),
                    StartsWith(beginning + "Error:()\t"));
        EXPECT_THAT(ReadFile("2024-05/b_ErrorLog/07/2024-05-07-13.log"), StartsWith("Error:()\t"));
    }
}

TEST_F(FileFaults, ALineFeedInTheMessageDoesNotEndAFragment) {
    for (const bool restart : {false, true}) {
        Reset();
        GetLog()->SetFileName("a");
        GetLog()->LogError("ab\ncd");
        const std::string errorLog = Files().front();
        // The first line feed of the file is the one inside the message. The second, equal line is
        // therefore cut right after it, and the file ends in a bare LF that must still count as
        // torn.
        g_pFakes->diskSpace = ReadFile(errorLog).find('\n') + 1;
        GetLog()->LogError("ab\ncd");
        g_pFakes->diskSpace = SIZE_MAX;
        // After a restart, the new logger has only the file to judge by.
        if (restart) Log_Free();
        GetLog()->SetFileName("a");
        GetLog()->LogError("whole");
        Log_Free();
        EXPECT_THAT(Split(ReadFile(errorLog), "\r\n"),
                    ElementsAre(EndsWith("\tab\ncd"), EndsWith("\tab\n"), EndsWith("\twhole")));
    }
}

TEST_F(FileFaults, TheWriterCountsAnExceptionAndGoesOn) {
    g_pFakes->onWrite = [] {
        // An int is no std::exception, so only a handler for any type stops it.
        if (g_pFakes->writeCalls == 1) throw 0;
    };
    Started()->Info("lost");
    GetLog()->Info("next");
    WaitUntil([] { return g_pFakes->writeCalls == 2; });
    EXPECT_EQ(GetLog()->GetFailureTotal(), 1);
    Log_Free();
    // The line whose write threw is dropped, not repeated.
    EXPECT_THAT(ReadMessages(MainLog), ElementsAre("Info:() next"));
}

}  // namespace
