// The logger's surroundings as a test scripts them. The linker puts these in front of the platform
// layer's functions, so the code under test is the code that ships.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/CallStack.h"
#include "platform/DateTime.h"
#include "platform/Files.h"

using TTexts = std::vector<std::string>;

/// Texts that any thread adds and the test takes.
class TRecord {
public:
    void Add(std::string text) {
        const std::lock_guard lock(m_Lock);
        m_Texts.push_back(std::move(text));
    }

    TTexts Take() {
        const std::lock_guard lock(m_Lock);
        return std::exchange(m_Texts, {});
    }

private:
    std::mutex m_Lock;
    TTexts m_Texts;
};

/// The functions may be set only while no writer thread runs.
struct TFakes {
    std::atomic<System::TDateTime> now = Platform::JoinDateTime({2024, 5, 7, 13, 42, 9, 123});
    std::atomic<bool> hasConsole = false;
    std::atomic<bool> canCreateThreads = true;
    std::atomic<bool> keepSymbols = false;  ///< Past Log_Free.

    /// The disk takes this many more bytes; after that a write fails with DiskFullCode.
    std::atomic<std::size_t> diskSpace = SIZE_MAX;
    static constexpr int DiskFullCode = 4711;
    std::atomic<int> writeCalls = 0;
    std::atomic<int> clockReadings = 0;

    TRecord debugTexts;
    /// "echo ..." and "box ...", and whatever the test's hooks add, in their order.
    TRecord events;

    std::function<void(const char*)> onDebugText;  ///< In place of debugTexts.
    std::function<void()> onWrite;
    std::function<void()> onLastLockReleased;  ///< By the calling thread.
    std::function<std::unique_ptr<TEurekaStackList>()> callStack;
};

/// Made anew for each test.
extern std::unique_ptr<TFakes> g_pFakes;

/// How many holds of the logger's locks the calling thread has.
int LocksHeld();
