#pragma once

#include <atomic>
#include <list>

#include "platform/Text.h"

/// The lines that wait for the writer thread, oldest first, without a limit. They lie end to end
/// in large chunks, so a line costs a copy and no allocation of its own.
///
/// Any thread may push, and one thread takes. The taker claims a run of lines under the owner's
/// lock and then takes them one by one without it, which leaves the lock to the pushers.
class TLineQueue {
public:
    /// Under the lock. When memory runs out it throws and adds nothing.
    void Push(TPieces pieces);

    /// Under the lock. Once all claimed lines have been taken, frees their room and claims the next
    /// run, if there is one.
    void Claim();
    bool HasClaimed() const { return !m_Claimed.empty(); }

    /// The oldest claimed line, valid until the next Claim; empty when there is none.
    std::string_view Take();

    /// Lines pushed and not yet taken. For any thread, without the lock.
    std::size_t Length() const;

private:
    /// Lines, each behind its length.
    struct TChunk {
        explicit TChunk(std::size_t size);
        TChunk(const TChunk&) = delete;
        TChunk& operator=(const TChunk&) = delete;
        ~TChunk();

        char* const bytes;
        const std::size_t capacity;
        std::size_t filled = 0;
        std::size_t claimed = 0;
    };

    // Written under the lock.
    std::list<TChunk> m_Chunks;
    std::atomic<std::size_t> m_nPushed = 0;

    [[maybe_unused]] char m_CacheLineGap[64] = {};

    // Written by the taker alone.
    std::string_view m_Claimed;
    std::atomic<std::size_t> m_nTaken = 0;
};
