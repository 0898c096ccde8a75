#pragma once

#include <filesystem>
#include <vector>

#include "core/text_table.h"

class QObject;

namespace ferolin {

class TextTableModel;

// The one profile table, as the windows that need elevations reach it: the profile window's table, or the
// example profile while there is no profile window (a test that builds only some windows).
class ProfileTableSource {
public:
    virtual ~ProfileTableSource() = default;

    // The table (row 0 the header). Read it here; change it only through ProfileTableModel().
    [[nodiscard]] virtual const TextTable& ProfileTable() const = 0;
    // The model that holds the table, or null while no window edits it.
    [[nodiscard]] virtual TextTableModel* ProfileTableModel() const = 0;
    // The controls and menu items that change the table (none while no window edits it): a long action that
    // reads the table holds them disabled.
    [[nodiscard]] virtual std::vector<QObject*> TableChangingControls() const = 0;
    // Puts `table` in place of the profile table and shows `file` as where it came from. Nothing while no
    // window edits the table.
    virtual void replace(TextTable table, const std::filesystem::path& file) = 0;

protected:
    ProfileTableSource() = default;
    ProfileTableSource(const ProfileTableSource&) = default;
    ProfileTableSource& operator=(const ProfileTableSource&) = default;
};

}  // namespace ferolin
