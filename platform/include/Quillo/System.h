// The types that cross between a host and the library: text, date-time and exception.
//
// Everything here is inline, because the module exports two functions and nothing else.
// Hosts get it through Quillo.h.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef _WIN32
// On Windows `free` names a stub inside the calling module, which is gone once that module is
// unloaded. The import table has the C runtime's own routines.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* (*__imp_malloc)(std::size_t);
extern "C" void* (*__imp_calloc)(std::size_t, std::size_t);
extern "C" void* (*__imp_realloc)(void*, std::size_t);
extern "C" void (*__imp_free)(void*);
// NOLINTEND(bugprone-reserved-identifier)
#define QUILLO_C_RUNTIME(name) __imp_##name
#define QUILLO_PER_MODULE
#else
#define QUILLO_C_RUNTIME(name) std::name
#define QUILLO_PER_MODULE __attribute__((visibility("hidden")))
#endif

namespace System {

/// Local date and time: whole days since 30 December 1899, with the time of day as the fraction.
using TDateTime = double;

/// The heap that a module's texts come from. The allocating entries give null when it is full.
struct TMemoryManager {
    void* (*GetMem)(std::size_t size);
    /// Each text records this routine, so it must stay loaded for as long as any text lives.
    void (*FreeMem)(void* block);
    void* (*ReallocMem)(void* block, std::size_t size);
    void* (*AllocMem)(std::size_t size);  ///< Zero-filled.
    bool (*RegisterExpectedMemoryLeak)(void* block);
    bool (*UnregisterExpectedMemoryLeak)(void* block);
};

namespace Detail {
QUILLO_PER_MODULE inline TMemoryManager g_ReplacedManager{};
}

/// The calling module's memory manager: the C runtime's heap, unless it has been replaced.
inline TMemoryManager GetMemoryManager() noexcept {
    if (Detail::g_ReplacedManager.GetMem != nullptr) return Detail::g_ReplacedManager;
    const auto allocMem = [](std::size_t size) { return QUILLO_C_RUNTIME(calloc)(1, size); };
    const auto refuse = [](void*) { return false; };
    return {QUILLO_C_RUNTIME(malloc),
            QUILLO_C_RUNTIME(free),
            QUILLO_C_RUNTIME(realloc),
            allocMem,
            refuse,
            refuse};
}

/// Replaces the calling module's built-in manager, and does nothing if that has been done before.
/// For start-up, while no other thread makes texts.
inline void SetMemoryManager(const TMemoryManager& manager) noexcept {
    if (Detail::g_ReplacedManager.GetMem == nullptr) Detail::g_ReplacedManager = manager;
}

/// An immutable 8-bit text. Copies share one block, which any thread and any module may be the
/// last to release. Making a text raises EOutOfMemory when there is no room for it.
class AnsiString {
public:
    AnsiString() noexcept = default;

    /// A null pointer gives the empty text.
    AnsiString(const char* text) : AnsiString(text, text != nullptr ? std::strlen(text) : 0) {}

    AnsiString(const char* text, std::size_t length) : m_pBlock(Allocate(length)) {
        if (length != 0) std::memcpy(Characters(), text, length);
    }

    /// A text of `length` characters, which `fill(char*)` writes. There is room for a zero behind.
    template <class TFill>
    static AnsiString Build(std::size_t length, TFill fill) {
        AnsiString text;
        text.m_pBlock = Allocate(length);
        if (length != 0) fill(text.Characters());
        return text;
    }

    AnsiString(const AnsiString& other) noexcept : m_pBlock(other.m_pBlock) {
        if (m_pBlock != nullptr) __atomic_add_fetch(&m_pBlock->owners, 1, __ATOMIC_RELAXED);
    }

    AnsiString(AnsiString&& other) noexcept : m_pBlock(other.m_pBlock) { other.m_pBlock = nullptr; }

    AnsiString& operator=(AnsiString other) noexcept {
        TBlock* const previous = m_pBlock;
        m_pBlock = other.m_pBlock;
        other.m_pBlock = previous;
        return *this;
    }

    ~AnsiString() {
        if (m_pBlock == nullptr) return;
        // A sole owner has nobody to race with, and saves the locked instruction.
        if (__atomic_load_n(&m_pBlock->owners, __ATOMIC_ACQUIRE) == 1 ||
            __atomic_sub_fetch(&m_pBlock->owners, 1, __ATOMIC_ACQ_REL) == 0) {
            m_pBlock->release(m_pBlock);
        }
    }

    /// Never null.
    const char* c_str() const noexcept { return m_pBlock != nullptr ? Characters() : ""; }
    std::size_t Length() const noexcept { return m_pBlock != nullptr ? m_pBlock->length : 0; }
    bool IsEmpty() const noexcept { return m_pBlock == nullptr; }

    friend bool operator==(const AnsiString& a, const AnsiString& b) noexcept {
        return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), a.Length()) == 0;
    }
    friend bool operator!=(const AnsiString& a, const AnsiString& b) noexcept { return !(a == b); }

private:
    /// The characters and their closing zero follow this header.
    struct TBlock {
        void (*release)(void*);  ///< The free routine of the heap that gave the block.
        std::size_t owners;
        std::size_t length;
    };

    static TBlock* Allocate(std::size_t length);
    char* Characters() const noexcept { return reinterpret_cast<char*>(m_pBlock + 1); }

    TBlock* m_pBlock = nullptr;  ///< Null for the empty text.
};

/// The base of the exceptions that the logger answers by logging a message's raw format.
class Exception {
public:
    explicit Exception(const AnsiString& message) noexcept : Message(message) {}
    Exception(const Exception&) noexcept = default;
    Exception& operator=(const Exception&) noexcept = default;
    virtual ~Exception() = default;

    AnsiString Message;
};

/// No memory for a text. Its message is empty, as there is no memory for that either.
class EOutOfMemory : public Exception, public std::bad_alloc {
public:
    EOutOfMemory() noexcept : Exception(AnsiString()) {}
};

inline AnsiString::TBlock* AnsiString::Allocate(std::size_t length) {
    if (length == 0) return nullptr;
    const TMemoryManager heap = GetMemoryManager();
    const std::size_t size = sizeof(TBlock) + length + 1;
    void* const memory = size > length ? heap.GetMem(size) : nullptr;
    if (memory == nullptr) throw EOutOfMemory();
    static_cast<char*>(memory)[size - 1] = '\0';
    return new (memory) TBlock{heap.FreeMem, 1, length};
}

}  // namespace System

using System::Exception;

#undef QUILLO_C_RUNTIME
#undef QUILLO_PER_MODULE
