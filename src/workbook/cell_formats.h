#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/cell_address.h"

namespace ferolin::workbook {

// The number formats of a sheet's cells ("yyyy-mm-dd", "0.000"): only the cells that have one are
// stored, each as a small index into the sheet's distinct format codes, so a format costs the same
// wherever its cell lies. A cell without one shows its number as General.
class CellFormats {
public:
    // The cell's format code, or null for General.
    [[nodiscard]] const std::string* at(CellAddress address) const;
    // Gives the cell a format; an empty code (or "General") makes it General again.
    void set(CellAddress address, std::string_view code);
    [[nodiscard]] std::size_t size() const noexcept { return cells_.size(); }

private:
    static std::uint64_t key(CellAddress a) {
        return (static_cast<std::uint64_t>(a.row) << 16) | static_cast<std::uint64_t>(a.column);
    }
    std::vector<std::string> codes_;  // every code used so far
    std::unordered_map<std::uint64_t, std::uint32_t> cells_;
};

}  // namespace ferolin::workbook
