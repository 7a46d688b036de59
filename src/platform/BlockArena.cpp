#include "BlockArena.h"

#include "HugePages.h"

#include <algorithm>
#include <new>

namespace {
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// The first block holds a few dozen tree nodes, so that a small tree costs little; each next
// one four times as many, up to the size of a huge page.
constexpr std::size_t kFirstBlockBytes = 16 * 1024;

constexpr std::size_t RoundedUp(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }
}

// A block's head: its size, and how many hold it: its pieces not yet freed and the arena
// while it carves from it. Each piece follows a head of its own that points back here.
struct BlockArena::Block {
    explicit Block(std::size_t bytes) : bytes(bytes) {}
    const std::size_t bytes;
    std::size_t holders = 1;
};

namespace {
// Room before each piece for the address of its block, keeping the piece aligned.
constexpr std::size_t kPieceHead = RoundedUp(sizeof(void *));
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
        const std::size_t grown = current_ ? std::min(4 * current_->bytes, kHugePageBytes) : kFirstBlockBytes;
        // A piece larger than the block grown takes a block of its own size. A block of a
        // million nodes' fill is then mapped on huge pages: it faults in a few hundred pages
        // rather than tens of thousands, and leaves the allocator's heap to small objects.
        const std::size_t size = GrowingStepBytes(std::max(grown, RoundedUp(sizeof(Block)) + needed));
        auto *memory = static_cast<std::byte *>(AllocateStorage(size));
        if (current_)
            Release(current_);
        current_ = new (memory) Block(size);
        next_ = memory + RoundedUp(sizeof(Block));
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
        const std::size_t bytes = block->bytes;
        block->~Block();
        FreeStorage(block, bytes);
    }
}
