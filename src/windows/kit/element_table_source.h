#pragma once

#include <vector>

#include <QString>

#include "core/text_table.h"

class QObject;

namespace ferolin {

class TextTableModel;

// The alignment's element table, as the windows that compute on it reach it (the main window owns it).
class ElementTableSource {
public:
    virtual ~ElementTableSource() = default;

    // The table (row 0 the header). Read it here; change it only through ElementTableModel(), so that the grid
    // follows and a long action's lock holds.
    [[nodiscard]] virtual const TextTable& ElementTable() const = 0;
    [[nodiscard]] virtual TextTableModel& ElementTableModel() = 0;
    // The controls and menu items that change the table: a long action that reads it holds them disabled.
    [[nodiscard]] virtual std::vector<QObject*> TableChangingControls() const = 0;
    // Shows where the table now comes from, when no file holds it ("交点法生成（未保存）"), in place of the
    // current file's name.
    virtual void showSource(const QString& description) = 0;

protected:
    ElementTableSource() = default;
    ElementTableSource(const ElementTableSource&) = default;
    ElementTableSource& operator=(const ElementTableSource&) = default;
};

}  // namespace ferolin
