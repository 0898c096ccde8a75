/*
 * Fills and empties the two-level interval tree of RangeReaders. add turns a range into 0-based
 * column and row intervals and takes the column nodes covering it. Inside each, it appends the
 * formula to the list under the key of every covering row node, counting entries per column node.
 */
#include "workbook/range_readers.h"

#include <algorithm>

namespace ferolin::workbook {

namespace {

// The nodes of a complete binary tree over `leaves` leaves (ids from 1, leaves from `leaves`) that
// together cover the leaves first..last exactly, at most two a level.
template <typename Visit>
void forEachCoveringNode(std::uint32_t leaves, std::uint32_t first, std::uint32_t last, Visit&& visit) {
    // Walks the half-open leaf interval upward; with 8 leaves and leaves 1 to 4 it visits 9, 12,
    // then 5.
    std::uint32_t low = leaves + first;
    std::uint32_t high = leaves + last + 1;
    while (low < high) {
        if ((low & 1U) != 0) visit(low++);
        if ((high & 1U) != 0) visit(--high);
        low >>= 1;
        high >>= 1;
    }
}

}  // namespace

std::size_t RangeReaders::add(const CellRange& range, std::uint64_t reader, std::uint64_t link) {
    // Coordinates are clamped into the sheet and reversed corners are swapped, so each range
    // yields at least one node.
    const auto clampTo = [](int value, int most) { return static_cast<std::uint32_t>(std::clamp(value, 1, most) - 1); };
    const std::uint32_t firstColumn = clampTo(std::min(range.first.column, range.last.column), kMaxColumns);
    const std::uint32_t lastColumn = clampTo(std::max(range.first.column, range.last.column), kMaxColumns);
    const std::uint32_t firstRow = clampTo(std::min(range.first.row, range.last.row), kMaxRows);
    const std::uint32_t lastRow = clampTo(std::max(range.first.row, range.last.row), kMaxRows);
    // Sized for node ids up to 2 × kColumnLeaves − 1 on the first add and kept at that size by
    // clear.
    if (outerEntries_.empty()) outerEntries_.assign(2 * kColumnLeaves, 0);
    std::size_t added = 0;
    forEachCoveringNode(kColumnLeaves, firstColumn, lastColumn, [&](std::uint32_t outer) {
        forEachCoveringNode(kRowLeaves, firstRow, lastRow, [&](std::uint32_t inner) {
            nodes_[nodeKey(outer, inner)].push_back({reader, link});
            ++outerEntries_[outer];
            ++added;
        });
    });
    entries_ += added;
    return added;
}

const std::vector<RangeReaders::Entry>& RangeReaders::readersOf(std::uint64_t node) const {
    // Every unknown node gets this one shared empty list.
    static const std::vector<Entry> none;
    const auto it = nodes_.find(node);
    return it != nodes_.end() ? it->second : none;
}

void RangeReaders::clear() {
    nodes_.clear();
    std::fill(outerEntries_.begin(), outerEntries_.end(), 0U);
    entries_ = 0;
}

}  // namespace ferolin::workbook
