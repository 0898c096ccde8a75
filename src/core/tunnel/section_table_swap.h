#pragma once

#include "core/text_table.h"

namespace ferolin {

// Holds the section table's cells in the element table for as long as it lives: the constructor swaps
// them in (SwapInSectionTable), the destructor puts the element table's own cells back
// (RestoreElementTable) on every path out, a thrown failure included.
class SectionTableSwap {
public:
    SectionTableSwap(TextTable& elementTable, const TextTable& sectionTable);
    ~SectionTableSwap();

    SectionTableSwap(const SectionTableSwap&) = delete;
    SectionTableSwap& operator=(const SectionTableSwap&) = delete;

    // The element table's cells as they stood before the swap.
    [[nodiscard]] const TextTable& saved() const noexcept { return saved_; }

private:
    TextTable& elementTable_;
    TextTable saved_;
};

}  // namespace ferolin
