#include "logger/LineQueue.h"

#include <algorithm>

#include "platform/Pages.h"

namespace {

constexpr std::size_t ChunkSize = std::size_t{256} * 1024;

/// Enough: printf cannot make a message of more than 2 GiB.
using TLineLength = std::uint32_t;

/// For a count that one thread at a time writes, which needs no locked instruction.
void Increment(std::atomic<std::size_t>& count) {
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace

TLineQueue::TChunk::TChunk(std::size_t size)
    : bytes(Platform::AllocatePages(size)), capacity(size) {}

TLineQueue::TChunk::~TChunk() { Platform::FreePages(bytes, capacity); }

void TLineQueue::Push(TPieces pieces) {
    const auto length = static_cast<TLineLength>(TotalLength(pieces));
    const std::size_t needed = sizeof length + length;
    if (m_Chunks.empty() || m_Chunks.back().capacity - m_Chunks.back().filled < needed) {
        m_Chunks.emplace_back(std::max(ChunkSize, needed));
    }

    TChunk& chunk = m_Chunks.back();
    std::memcpy(chunk.bytes + chunk.filled, &length, sizeof length);
    CopyPieces(pieces, chunk.bytes + chunk.filled + sizeof length);
    chunk.filled += needed;
    Increment(m_nPushed);
}

void TLineQueue::Claim() {
    if (HasClaimed()) return;
    for (; !m_Chunks.empty(); m_Chunks.pop_front()) {
        TChunk& chunk = m_Chunks.front();
        if (chunk.claimed != chunk.filled) {
            m_Claimed = {chunk.bytes + chunk.claimed, chunk.bytes + chunk.filled};
            chunk.claimed = chunk.filled;
            return;
        }
        // The last chunk is kept for the next lines, unless it was made for one huge line.
        if (m_Chunks.size() == 1 && chunk.capacity == ChunkSize) {
            chunk.claimed = chunk.filled = 0;
            return;
        }
    }
}

std::string_view TLineQueue::Take() {
    if (!HasClaimed()) return {};
    TLineLength length = 0;
    std::memcpy(&length, m_Claimed.data(), sizeof length);
    const std::string_view line = m_Claimed.substr(sizeof length, length);
    m_Claimed.remove_prefix(sizeof length + length);
    Increment(m_nTaken);
    return line;
}

std::size_t TLineQueue::Length() const {
    const std::size_t taken = m_nTaken;  // First, so that the difference is never negative.
    return m_nPushed - taken;
}
