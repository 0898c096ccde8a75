#include "workbook/cell_formats.h"

#include <algorithm>

namespace ferolin::workbook {

const std::string* CellFormats::at(CellAddress address) const {
    const auto found = cells_.find(key(address));
    return found == cells_.end() ? nullptr : &codes_[found->second];
}

void CellFormats::set(CellAddress address, std::string_view code) {
    if (code.empty() || code == "General") {
        cells_.erase(key(address));
        return;
    }
    // A sheet uses a handful of formats: a search of the list is cheaper than a second map.
    auto found = std::find(codes_.begin(), codes_.end(), code);
    if (found == codes_.end()) found = codes_.insert(codes_.end(), std::string(code));
    cells_[key(address)] = static_cast<std::uint32_t>(found - codes_.begin());
}

}  // namespace ferolin::workbook
