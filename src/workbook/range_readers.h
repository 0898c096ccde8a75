#pragma once

#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "workbook/cell_address.h"

namespace ferolin::workbook {

// Which formulas read which ranges of more than one cell, arranged so that the ranges holding a cell are
// found in time that hardly grows with their number: a tree of column intervals whose every node holds a
// tree of row intervals. A range is kept in the few nodes that together cover it exactly (for a range of
// one column, at most 40), and a cell lies in at most 15 × 21 of them. The nodes are what a recalculation
// passes through on its way from a changed cell to the formulas reading it, so that a range read by
// many formulas, or a formula reading many changed cells, costs one step each instead of a step per pair.
class RangeReaders {
public:
    // One formula reading a node's cells: its cell and the link it was added under. A formula typed
    // again gets a new link; entries of old links are left in place and skipped (see isCurrent).
    struct Entry {
        std::uint64_t reader = 0;
        std::uint64_t link = 0;
    };

    // Records that the formula at `reader` (a cell key) reads `range`. Returns the number of nodes used.
    std::size_t add(const CellRange& range, std::uint64_t reader, std::uint64_t link);

    // Calls visit(node) for each node that holds a range containing the cell. Node keys never collide
    // with cell keys (they carry kNodeTag).
    template <typename Visit>
    void forEachNodeContaining(CellAddress cell, Visit&& visit) const {
        if (entries_ == 0) return;
        const std::uint32_t column = static_cast<std::uint32_t>(cell.column - 1);
        const std::uint32_t row = static_cast<std::uint32_t>(cell.row - 1);
        for (std::uint32_t outer = kColumnLeaves + column; outer != 0; outer >>= 1) {
            if (outerEntries_[outer] == 0) continue;
            for (std::uint32_t inner = kRowLeaves + row; inner != 0; inner >>= 1) {
                const std::uint64_t node = nodeKey(outer, inner);
                if (nodes_.contains(node)) visit(node);
            }
        }
    }

    // The formulas recorded in a node (stale entries included).
    [[nodiscard]] const std::vector<Entry>& readersOf(std::uint64_t node) const;

    [[nodiscard]] std::size_t entryCount() const noexcept { return entries_; }
    void clear();
    // Drops the entries for which drop(entry) is true.
    template <typename Drop>
    void removeIf(Drop&& drop) {
        for (auto node = nodes_.begin(); node != nodes_.end();) {
            const std::size_t before = node->second.size();
            std::erase_if(node->second, drop);
            const std::size_t dropped = before - node->second.size();
            entries_ -= dropped;
            outerEntries_[static_cast<std::size_t>((node->first & ~kNodeTag) >> 21)] -=
                static_cast<std::uint32_t>(dropped);
            node = node->second.empty() ? nodes_.erase(node) : std::next(node);
        }
    }

    static constexpr std::uint64_t kNodeTag = std::uint64_t{1} << 63;

private:
    static constexpr std::uint32_t kColumnLeaves = kMaxColumns;  // both powers of two
    static constexpr std::uint32_t kRowLeaves = kMaxRows;
    static std::uint64_t nodeKey(std::uint32_t outer, std::uint32_t inner) {
        return kNodeTag | (static_cast<std::uint64_t>(outer) << 21) | inner;
    }

    std::unordered_map<std::uint64_t, std::vector<Entry>> nodes_;
    std::vector<std::uint32_t> outerEntries_;  // entries per column node; made with the first entry
    std::size_t entries_ = 0;
};

}  // namespace ferolin::workbook
