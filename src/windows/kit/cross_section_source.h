#pragma once

#include "core/cross_section/cross_section.h"
#include "core/stationing.h"

namespace ferolin {

// The road's cross-section table (横断面表), as the windows that give design elevations off the centre line
// reach it: the side stakes of the main window and the inverse window's point. The cross-section window
// owns the table; without it, or with the table empty, no side has a template and those windows show no
// design elevation off the centre line, as before.
class CrossSectionSource {
public:
    virtual ~CrossSectionSource() = default;

    // The table as it stands now, its 里程 column read as stations of `stations` (the break table as the
    // asking window read it at the start of its action). Empty while the table holds no row. Throws
    // CrossSectionError naming the row the cross-section refuses.
    [[nodiscard]] virtual CrossSection crossSection(const Stationing& stations) const = 0;

protected:
    CrossSectionSource() = default;
    CrossSectionSource(const CrossSectionSource&) = default;
    CrossSectionSource& operator=(const CrossSectionSource&) = default;
};

}  // namespace ferolin
