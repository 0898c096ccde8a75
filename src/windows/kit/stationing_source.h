#pragma once

#include "core/stationing.h"

namespace ferolin {

// The break table (断链表), as the windows that take and show chainages reach it: every chainage typed
// into them is a station of this table and every chainage they show is written as one. The break table
// window owns the table; without it, or with the table empty, there are no breaks and every station is
// the continuous chainage itself, written as the windows always wrote it.
class StationingSource {
public:
    virtual ~StationingSource() = default;

    // The break table as it stands now, its breaks checked to lie on the element table's line (when that
    // table reads). Throws StationError naming the row when a row is not a station, out of order or off
    // the line: the window that asked shows the message and computes nothing.
    [[nodiscard]] virtual Stationing stationing() const = 0;

protected:
    StationingSource() = default;
    StationingSource(const StationingSource&) = default;
    StationingSource& operator=(const StationingSource&) = default;
};

}  // namespace ferolin
