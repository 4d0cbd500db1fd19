#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

// The pane's lines, oldest first. Texts are packed into large blocks and found
// through a small index entry, so a line costs its bytes plus a few more, adding
// one never moves the others, and the count has no limit of its own.
class LineStore {
  public:
    void Append(std::string_view line);
    size_t Count() const { return entries_.size(); }
    // 0 is the oldest line; the view stays valid until Clear.
    std::string_view At(size_t index) const;
    void Clear();
    // Bytes held by the blocks and the index, without allocator overhead.
    size_t MemoryBytes() const;

  private:
    struct Entry {
        uint32_t Block;
        uint32_t Offset;
        uint32_t Length;
    };
    struct Block {
        std::unique_ptr<char[]> Bytes;
        size_t Size = 0;
    };
    static constexpr size_t kFirstBlockSize = 4 * 1024;
    static constexpr size_t kBlockSize = 64 * 1024;

    std::vector<Block> blocks_;
    size_t used_ = 0;    // bytes taken in the last block
    size_t stored_ = 0;  // bytes of all lines
    std::deque<Entry> entries_;
};
