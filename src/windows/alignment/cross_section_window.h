#pragma once

#include <filesystem>

#include "windows/kit/cross_section_source.h"
#include "windows/kit/table_window.h"

class QAction;
class QLabel;

namespace ferolin {

class Dialogs;
class StationingSource;

// The cross-section table (横断面表, the drawings' 超高加宽表): per side (左, 右) and chainage the widening
// and the segments from the centre line outwards, each a width and a crossfall; edited, pasted, opened and
// saved as the other tables are. Through it the side stakes and measured points get design elevations.
// Under the table a line says what the table holds (its rows by side, or why it is refused, naming the
// row). The table starts empty: a template the user did not give would put wrong elevations on every stake.
class CrossSectionWindow : public TableWindow, public CrossSectionSource {
    Q_OBJECT
public:
    // Reads the 里程 column as stations of `stations` (the break table); it must outlive the window.
    CrossSectionWindow(Dialogs& dialogs, StationingSource& stations);
    ~CrossSectionWindow() override;

    // The table as it stands (see CrossSectionSource).
    [[nodiscard]] CrossSection crossSection(const Stationing& stations) const override;

    void openCrossSectionFile();  // 打开横断面表: a file refused leaves the table and its file as they were
    void saveCrossSectionFile();  // 保存横断面表
    // Reads `file` as 打开横断面表 does once it is chosen; throws the refusal.
    void loadCrossSectionFile(const std::filesystem::path& file);
    void hideWindow();  // 关闭
    // Checks the table again and shows the outcome under it (the break table it reads stations of changed).
    void tableChanged();

private:
    QLabel* checkLabel = nullptr;  // the rows by side, or why the table is refused
    QAction* openTableAction = nullptr;
    QAction* saveTableAction = nullptr;
    QAction* hideAction = nullptr;

    void createControls();
    void createMenus();
    // The break table for reading a file's stations: a refused break table is reported where it is used,
    // so a file is checked on plain chainages then.
    [[nodiscard]] Stationing stationsToCheckWith() const;

    Dialogs& dialogs_;
    StationingSource& stations_;
};

}  // namespace ferolin
