#include "core/tunnel/section_table_swap.h"

#include <utility>

#include "core/tunnel/table_swap.h"

namespace ferolin {

SectionTableSwap::SectionTableSwap(TextTable& elementTable, const TextTable& sectionTable)
    : elementTable_(elementTable), saved_(SwapInSectionTable(elementTable, sectionTable)) {}

SectionTableSwap::~SectionTableSwap() {
    // Both tables have the same columns and restoring only shrinks or refills rows, so this cannot fail
    // short of memory; a destructor must not throw.
    try {
        RestoreElementTable(elementTable_, saved_);
    } catch (...) {
        elementTable_ = std::move(saved_);  // moving allocates nothing
    }
}

}  // namespace ferolin
