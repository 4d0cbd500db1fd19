#include "ui/core/LineStore.h"

#include <algorithm>
#include <cstring>

void LineStore::Append(std::string_view line) {
    if (blocks_.empty() || blocks_.back().Size - used_ < line.size()) {
        // A line longer than a block gets a block of its own size; the rest of the
        // previous block stays unused.
        // Blocks grow with the store up to their full size, so a short pane stays small.
        Block block;
        block.Size = std::max(std::clamp(stored_, kFirstBlockSize, kBlockSize), line.size());
        block.Bytes = std::make_unique_for_overwrite<char[]>(block.Size);
        blocks_.push_back(std::move(block));
        used_ = 0;
    }
    Block& block = blocks_.back();
    if (!line.empty()) std::memcpy(block.Bytes.get() + used_, line.data(), line.size());
    entries_.push_back(Entry{static_cast<uint32_t>(blocks_.size() - 1),
                             static_cast<uint32_t>(used_), static_cast<uint32_t>(line.size())});
    used_ += line.size();
    stored_ += line.size();
}

std::string_view LineStore::At(size_t index) const {
    if (index >= entries_.size()) return {};
    const Entry& entry = entries_[index];
    return std::string_view(blocks_[entry.Block].Bytes.get() + entry.Offset, entry.Length);
}

void LineStore::Clear() {
    std::deque<Entry>().swap(entries_);
    std::vector<Block>().swap(blocks_);
    used_ = 0;
    stored_ = 0;
}

size_t LineStore::MemoryBytes() const {
    size_t bytes = entries_.size() * sizeof(Entry) + blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_) bytes += block.Size;
    return bytes;
}
