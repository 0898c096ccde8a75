/*
 * Keeps the cross-section table in an editable grid whose columns are fixed by the header for the
 * most segments a side may have. It checks the table against the break table's stations whenever
 * the model changes. tableChanged builds a CrossSection from the table with the current
 * stationing, then writes either the row count per side or the reason for refusal under the table.
 * It is public so the owner can rerun it when the break table changes. crossSection() serves other
 * windows through CrossSectionSource. A file being opened is first checked with the stations, then
 * copied into the window's columns.
 */
#include "windows/alignment/cross_section_window.h"

#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include "core/cross_section/cross_section.h"
#include "core/errors.h"
#include "io/cross_section_file.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/menu_item.h"
#include "windows/kit/stationing_source.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"
#include "windows/kit/text_table_model.h"

namespace ferolin {

namespace {

FileDialogOptions crossSectionFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.csv"), QStringLiteral("*.csv")},
                 {QStringLiteral("*.txt"), QStringLiteral("*.txt")}};
    o.defaultExtension = QStringLiteral("csv");
    o.defaultName = QStringLiteral("横断面表");
    return o;
}

// The window's table: the header of the most segments a side may have, and `rows` rows under it.
TextTable headedTable(int rows) {
    // Row 0 carries the headers and rows 1 to `rows` are empty, so the table has rows + 1 rows and
    // one column per header.
    const std::vector<std::string> headers = CrossSectionHeaders(kMostCrossSegments);
    TextTable table(rows + 1, static_cast<int>(headers.size()));
    for (int c = 0; c < table.columnCount(); ++c) table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    return table;
}

// `loaded` in the window's columns. The file reader keeps a column pair beyond the last segment so that a
// row with too many is refused; a table the cross-section took has nothing there.
TextTable inWindowColumns(const TextTable& loaded) {
    // Takes loaded.rowCount() − 1 data rows, because row 0 of the result is the window's own
    // header and the loaded header row is not copied. Columns beyond the window's are dropped, and
    // columns the file lacks stay empty.
    TextTable table = headedTable(loaded.rowCount() - 1);
    const int columns = std::min(table.columnCount(), loaded.columnCount());
    for (int r = 1; r < loaded.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) table.setCell(r, c, loaded.cell(r, c));
    }
    return table;
}

// The rows of each side that hold something.
std::pair<int, int> rowsBySide(const TextTable& table) {
    // Column 1 holds the side, searched for 左 and 右 as UTF-8 substrings. So "左侧" counts as left, a
    // cell holding both counts on both sides, and blank rows count on neither. Sides 左, 左, 右 and
    // blank give {2, 1}.
    int left = 0;
    int right = 0;
    for (int r = 1; r < table.rowCount(); ++r) {
        const std::string& side = table.cell(r, 1);
        if (side.find("左") != std::string::npos) ++left;
        if (side.find("右") != std::string::npos) ++right;
    }
    return {left, right};
}

}  // namespace

CrossSectionWindow::CrossSectionWindow(Dialogs& dialogs, StationingSource& stations)
    : TableWindow(dialogs), dialogs_(dialogs), stations_(stations) {
    setObjectName("CrossSectionWindow");
    setWindowTitle(QStringLiteral("横断面表"));
    // Follows the same order as the break table window: controls, then menus, then a first check
    // to fill checkLabel.
    createControls();
    createMenus();
    tableChanged();
}

CrossSectionWindow::~CrossSectionWindow() = default;

void CrossSectionWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    TableEditorSetup setup;
    // Starts with eight empty rows under the header and no example data.
    setup.table = headedTable(8);
    // Sets the widths of the first three columns, then adds two per segment, 56 and 52, so the
    // list matches the header's column count.
    setup.columnWidths = {100, 36, 48};
    for (int i = 0; i < kMostCrossSegments; ++i) setup.columnWidths.insert(setup.columnWidths.end(), {56, 52});
    setup.editHint = QStringLiteral("选中则可以修改表中数据，也可以从Excel复制后按Ctrl+V粘贴");
    setup.files = crossSectionFileOptions();
    // A file is taken only when the cross-section takes every row; one refused leaves the table, and the
    // file it came from, as they were.
    setup.read = [this](const std::filesystem::path& file) {
        // Stations come from stationsToCheckWith, so a refused break table does not block opening,
        // and the CrossSection built here is thrown away. A refusal is rethrown naming the file. A
        // file that passes is returned in the window's columns.
        const TextTable loaded = LoadCrossSectionTableFile(file);
        try {
            (void)CrossSection(loaded, stationsToCheckWith());
        } catch (const CrossSectionError& e) {
            throw CrossSectionError("横断面表文件“" + FileNameOf(file).toStdString() + "”未打开：" + e.what());
        }
        return inWindowColumns(loaded);
    };
    // table_, tableGrid and fileLabel exist only once createTableEditor has run.
    createTableEditor(std::move(setup), central);
    tableGrid->setMinimumSize(760, 220);
    layout->addWidget(tableGrid, 1);
    layout->addLayout(table_->makeEditRow());
    fileLabel->setText(QStringLiteral("当前打开文件：无"));

    auto* hint = new QLabel(QStringLiteral("每行一侧（左或右）在一个里程处的断面：加宽加在第一段上；各段从中线向外，"
                                           "宽度（米）和横坡（%，负值为向外下降）；同侧两行之间按里程线性渐变"),
                            central);
    hint->setObjectName("hintLabel");
    hint->setWordWrap(true);
    layout->addWidget(hint);

    checkLabel = new QLabel(central);
    checkLabel->setObjectName("checkLabel");
    checkLabel->setWordWrap(true);
    layout->addWidget(checkLabel);

    TextTableModel& model = table_->model();
    // Cell edits, table replacement and added rows all recheck through Guarded.
    const auto changed = Guarded(dialogs_, this, [this] { tableChanged(); });
    connect(&model, &QAbstractItemModel::dataChanged, this, changed);
    connect(&model, &QAbstractItemModel::modelReset, this, changed);
    connect(&model, &QAbstractItemModel::rowsInserted, this, changed);
    resize(820, 400);
}

void CrossSectionWindow::createMenus() {
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        return AddMenuItem(dialogs_, this, menu, name, caption, std::move(handler));
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("fileMenu");
    openTableAction =
        item(file, "openTableAction", QStringLiteral("打开横断面表(*.csv或*.txt)"), [this] { openCrossSectionFile(); });
    saveTableAction =
        item(file, "saveTableAction", QStringLiteral("保存横断面表(*.csv或*.txt)"), [this] { saveCrossSectionFile(); });
    hideAction = item(file, "hideAction", QStringLiteral("关闭"), [this] { hideWindow(); });
}

// Only StationError is caught here; other errors from the source pass to the caller.
Stationing CrossSectionWindow::stationsToCheckWith() const {
    try {
        return stations_.stationing();
    } catch (const StationError&) {
        return Stationing();
    }
}

CrossSection CrossSectionWindow::crossSection(const Stationing& stations) const {
    // Built from the table as it stands on each call; throws CrossSectionError when it refuses the
    // table.
    return CrossSection(table_->table(), stations);
}

void CrossSectionWindow::tableChanged() {
    QString outcome;
    bool refused = false;
    try {
        // The live stations are used here, not stationsToCheckWith. A refused break table
        // therefore shows as its own red message rather than the table being checked on plain
        // chainages.
        const CrossSection section = crossSection(stations_.stationing());
        if (section.empty()) {
            // An empty section is not a refusal: the line keeps the normal colour and says the
            // stakes get no design elevations.
            outcome = QStringLiteral("横断面表为空：边桩和反算点没有设计高程");
        } else {
            // The counts come from the table's side column, not from the section. Two left rows
            // and none on the right give "左侧2行，没有右侧（右侧的点没有设计高程）".
            const auto [left, right] = rowsBySide(table_->table());
            const auto side = [](const char* name, int rows) {
                return rows > 0 ? QStringLiteral("%1侧%2行").arg(QString::fromUtf8(name)).arg(rows)
                                : QStringLiteral("没有%1侧（%1侧的点没有设计高程）").arg(QString::fromUtf8(name));
            };
            outcome = side("左", left) + QStringLiteral("，") + side("右", right);
        }
    } catch (const StationError& e) {
        refused = true;
        outcome = QStringLiteral("断链表有误，横断面表的桩号无法换算：") + ToQString(e.what());
    } catch (const CrossSectionError& e) {
        // Errors of any other type leave the method with checkLabel unchanged.
        refused = true;
        outcome = QStringLiteral("横断面表有误，计算时将拒绝使用：") + ToQString(e.what());
    }
    checkLabel->setText(outcome);
    // No signal follows; other windows read the section through crossSection() when they compute.
    checkLabel->setStyleSheet(refused ? QStringLiteral("color: rgb(192, 0, 0);") : QString());
}

void CrossSectionWindow::openCrossSectionFile() {
    // Rechecks only when a file was taken.
    if (openTable()) tableChanged();
}

void CrossSectionWindow::loadCrossSectionFile(const std::filesystem::path& file) {
    // A refusal is thrown before the check runs, leaving the table as it was.
    table_->openFile(file);
    tableChanged();
}

void CrossSectionWindow::saveCrossSectionFile() {
    // The saved table is checked again once the save succeeds.
    if (saveTable()) tableChanged();
}

void CrossSectionWindow::hideWindow() { hide(); }

}  // namespace ferolin
