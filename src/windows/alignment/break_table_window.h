#pragma once

#include <filesystem>
#include <optional>

#include <QString>

#include "windows/kit/stationing_source.h"
#include "windows/kit/table_window.h"

class QAction;
class QLabel;

namespace ferolin {

class Dialogs;
class ElementTableSource;

// The break table (断链表): rows of 断链前桩号, 断链后桩号 and 备注 in chainage order, edited, pasted,
// opened and saved as the element and profile tables are. Through it every chainage the windows take
// and show is a station; while it holds no break nothing changes. Under the table a line says what the
// table holds now (its breaks, or why it is refused, naming the row).
class BreakTableWindow : public TableWindow, public StationingSource {
    Q_OBJECT
public:
    // Checks the breaks against the line of `route` (the main window's element table); both must
    // outlive the window.
    BreakTableWindow(Dialogs& dialogs, ElementTableSource& route);
    ~BreakTableWindow() override;

    // The break table as it stands, checked (see StationingSource).
    [[nodiscard]] Stationing stationing() const override;
    // What the main window shows beside its own file: "断链表：" and the file (or "未保存"); empty while
    // the table holds no break.
    [[nodiscard]] QString sourceText() const;

    void openBreakFile();  // 打开断链表: a file refused (not a break table in order) leaves everything as it was
    void saveBreakFile();  // 保存断链表
    // Reads `file` as 打开断链表 does once it is chosen; throws the refusal.
    void loadBreakFile(const std::filesystem::path& file);
    void hideWindow();  // 关闭

signals:
    // sourceText() may have changed.
    void sourceChanged(const QString& text);

private:
    QLabel* checkLabel = nullptr;  // the breaks, or why the table is refused
    QAction* openTableAction = nullptr;
    QAction* saveTableAction = nullptr;
    QAction* hideAction = nullptr;

    void createControls();
    void createMenus();
    // Checks the table as it stands, shows the outcome in checkLabel and tells sourceChanged.
    void tableChanged();
    [[nodiscard]] std::optional<ChainageRange> lineRange() const;

    Dialogs& dialogs_;
    ElementTableSource& route_;
};

}  // namespace ferolin
