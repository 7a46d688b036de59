#include "BlockArena.h"

#include <algorithm>
#include <new>

namespace {
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// A block holds a few hundred tree nodes: one allocation for them all, and few enough bytes
// that a block kept by one surviving node costs little.
constexpr std::size_t kBlockBytes = 64 * 1024;

constexpr std::size_t RoundedUp(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }
}

// A block's head: how many hold it, its pieces not yet freed and the arena while it carves
// from it. Each piece follows a head of its own that points back here.
struct BlockArena::Block {
    std::size_t holders = 1;
};

namespace {
// Room before each piece for the address of its block, keeping the piece aligned.
constexpr std::size_t kPieceHead = RoundedUp(sizeof(void *));
constexpr std::size_t kBlockHead = RoundedUp(sizeof(std::size_t));
}

BlockArena::~BlockArena()
{
    if (current_)
        Release(current_);
}

void *BlockArena::Allocate(std::size_t bytes)
{
    const std::size_t needed = kPieceHead + RoundedUp(bytes);
    if (!current_ || std::size_t(end_ - next_) < needed) {
        const std::size_t size = std::max(kBlockBytes, kBlockHead + needed);
        auto *memory = static_cast<std::byte *>(::operator new(size));
        if (current_)
            Release(current_);
        current_ = new (memory) Block;
        next_ = memory + kBlockHead;
        end_ = memory + size;
    }
    std::byte *head = next_;
    next_ += needed;
    new (head) Block *(current_);
    ++current_->holders;
    return head + kPieceHead;
}

void BlockArena::Free(void *piece)
{
    if (piece)
        Release(*reinterpret_cast<Block **>(static_cast<std::byte *>(piece) - kPieceHead));
}

void BlockArena::Release(Block *block)
{
    if (--block->holders == 0) {
        block->~Block();
        ::operator delete(block);
    }
}
