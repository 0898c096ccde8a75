#pragma once

#include <filesystem>
#include <vector>

#include "windows/kit/table_window.h"

#include "core/text_table.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ferolin {

class Dialogs;
class TableEditor;
class TableGrid;
class LongActionGate;
class Spreadsheet;
class StationingSource;
class TextTableModel;

// The whole-line profile: the profile table (the PVIs every elevation of the program comes from) with its
// editing controls and files, the elevation at one chainage, a batch of elevations into a workbook and the
// export of the PVI table.
class ProfileWindow : public TableWindow {
    Q_OBJECT
public:
    // Creates the controls and fills the table with the example profile; writes its batches and the PVI table
    // into `spreadsheet`. With breaks in `stations` the chainages typed are stations, and the batch writes
    // them. Everything must outlive the window.
    ProfileWindow(Dialogs& dialogs, LongActionGate& gate, Spreadsheet& spreadsheet, StationingSource& stations);
    ~ProfileWindow() override;

    // The profile table (row 0 the header), owned by the grid's model. Read it here; change it only through
    // ProfileTableModel(), so that the grid follows and a long action's lock holds.
    [[nodiscard]] const TextTable& ProfileTable() const;
    [[nodiscard]] TextTableModel& ProfileTableModel();
    // The controls and menu items that change the profile table.
    [[nodiscard]] std::vector<QObject*> TableChangingControls() const;
    // "当前打开文件：" and the name of `file` in the current-file label (the full path as its tooltip), for a
    // table that came from `file` another way than 打开 (an import).
    void showSource(const std::filesystem::path& file);

    void prepareAtStart();
    void computeElevation();  // elevation at one chainage
    void writeBatch();        // batch of elevations into a workbook
    void writePviTable();     // the PVI table into a workbook
    // The PVI chainages of the table, typed as stations (桩号) from the drawings, turned into continuous
    // chainage through the break table, after a question that lists each change. Nothing changes on No,
    // without breaks, or when a station names no place (the message names the row).
    void convertStations();
    void hideWindow();  // hide

private:
    QLineEdit* chainageEdit = nullptr;  // chainage of the single point, metres
    QPushButton* computeButton = nullptr;
    QLineEdit* elevationEdit = nullptr;  // its elevation
    QGroupBox* batchGroup = nullptr;
    QLineEdit* batchStartEdit = nullptr;     // batch start chainage
    QLineEdit* batchEndEdit = nullptr;       // batch end chainage
    QLineEdit* batchIntervalEdit = nullptr;  // batch interval
    QPushButton* batchButton = nullptr;
    QProgressBar* progressBar = nullptr;
    QPlainTextEdit* helpText = nullptr;
    QAction* openTableAction = nullptr;
    QAction* saveTableAction = nullptr;
    QAction* pviTableToWorkbookAction = nullptr;
    QAction* convertStationsAction = nullptr;  // 变坡点桩号换算为连续里程...
    QAction* hideAction = nullptr;

    void createControls();
    void createMenus();
    void message(const QString& text);

    Dialogs& dialogs_;
    LongActionGate& gate_;
    Spreadsheet& spreadsheet_;
    StationingSource& stations_;
};

}  // namespace ferolin
