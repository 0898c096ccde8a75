/*
 * Keeps the 断链 rows in an editable table, checks them against the chainage range of the main
 * window's element table whenever the model changes, and shows the result beneath. tableChanged is
 * the hub: the constructor, the model's change signals and the open, load and save paths all call
 * it. It rebuilds the check line and emits sourceChanged so the main window can show where the
 * breaks came from. stationing() serves the checked breaks to other windows through
 * StationingSource and throws StationError while the table is refused. A file being opened is
 * checked the same way before it replaces the table.
 */
#include "windows/alignment/break_table_window.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include "core/alignment/element_table.h"
#include "core/break_table.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "io/break_file.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/element_table_source.h"
#include "windows/kit/menu_item.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/table_grid.h"

namespace ferolin {

namespace {

// Both filters use their pattern as the description, so the dialog lists "*.csv (*.csv)" and
// "*.txt (*.txt)". The csv suffix is added to a name typed without one.
FileDialogOptions breakFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.csv"), QStringLiteral("*.csv")},
                 {QStringLiteral("*.txt"), QStringLiteral("*.txt")}};
    o.defaultExtension = QStringLiteral("csv");
    o.defaultName = QStringLiteral("断链表");
    return o;
}

// A row counts only when one of its two stations is filled. Rows holding just a remark, or
// nothing, leave sourceText empty.
bool holdsBreak(const TextTable& table) {
    for (const ChainBreakRow& row : BreakRowsOf(table)) {
        if (!row.back.empty() || !row.ahead.empty()) return true;
    }
    return false;
}

// Rounds to six decimal places before NumberToText turns the value into text.
QString metres(double value) { return ToQString(NumberToText(RoundTo(6, value))); }

}  // namespace

BreakTableWindow::BreakTableWindow(Dialogs& dialogs, ElementTableSource& route)
    : TableWindow(dialogs), dialogs_(dialogs), route_(route) {
    // Controls come before menus. tableChanged runs last because it needs checkLabel and reports
    // the starting table through sourceChanged.
    setObjectName("BreakTableWindow");
    setWindowTitle(QStringLiteral("断链表"));
    createControls();
    createMenus();
    tableChanged();
}

BreakTableWindow::~BreakTableWindow() = default;

void BreakTableWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    TableEditorSetup setup;
    setup.table = EmptyBreakTable();
    // The empty break table is given six rows so the user has cells to type into at once.
    setup.table.setRowCount(6);
    setup.columnWidths = {130, 130, 220};
    setup.editHint = QStringLiteral("选中则可以修改表中数据，也可以从Excel复制后按Ctrl+V粘贴");
    setup.files = breakFileOptions();
    // A file is taken only as a break table in order on this line; one refused leaves the table, and
    // the file it came from, as they were.
    setup.read = [this](const std::filesystem::path& file) {
        // The file is read first, and only the check throws. The Stationing built here is thrown
        // away, so a file that passes is taken unchanged. A refusal is rethrown as a StationError
        // that names the file before the reason.
        TextTable table = LoadBreakTableFile(file);
        try {
            (void)Stationing(BreakRowsOf(table), lineRange());
        } catch (const StationError& e) {
            throw StationError("断链表文件“" + FileNameOf(file).toStdString() + "”未打开：" + e.what());
        }
        return table;
    };
    // createTableEditor makes table_, tableGrid and fileLabel, so every use of them below must
    // follow it.
    createTableEditor(std::move(setup), central);
    tableGrid->setMinimumSize(520, 200);
    layout->addWidget(tableGrid, 1);
    layout->addLayout(table_->makeEditRow());
    fileLabel->setText(QStringLiteral("当前打开文件：无"));

    checkLabel = new QLabel(central);
    checkLabel->setObjectName("checkLabel");
    checkLabel->setWordWrap(true);
    layout->addWidget(checkLabel);

    TextTableModel& model = table_->model();
    // Editing a cell, replacing the whole table (as opening a file does) and adding rows all
    // recheck. Each goes through Guarded with the dialogs and this window.
    const auto changed = Guarded(dialogs_, this, [this] { tableChanged(); });
    connect(&model, &QAbstractItemModel::dataChanged, this, changed);
    connect(&model, &QAbstractItemModel::modelReset, this, changed);
    connect(&model, &QAbstractItemModel::rowsInserted, this, changed);
    resize(560, 360);
}

void BreakTableWindow::createMenus() {
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        return AddMenuItem(dialogs_, this, menu, name, caption, std::move(handler));
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("fileMenu");
    openTableAction =
        item(file, "openTableAction", QStringLiteral("打开断链表(*.csv或*.txt)"), [this] { openBreakFile(); });
    saveTableAction =
        item(file, "saveTableAction", QStringLiteral("保存断链表(*.csv或*.txt)"), [this] { saveBreakFile(); });
    hideAction = item(file, "hideAction", QStringLiteral("关闭"), [this] { hideWindow(); });
}

// The range runs from the first element's start chainage to the last element's end chainage:
// elements from 0 to 480 and from 480 to 1250 give 0 to 1250. With no elements the result is
// nullopt and the breaks are checked without a range.
std::optional<ChainageRange> BreakTableWindow::lineRange() const {
    try {
        const ElementList elements = ReadElements(route_.ElementTable());
        if (elements.empty()) return std::nullopt;
        return ChainageRange{elements.front().StartChainage, elements.back().EndChainage};
    } catch (const Error&) {
        // A table that does not read says so where it is computed on; the breaks are checked without it.
        return std::nullopt;
    }
}

// Built fresh from the table on each call, so it throws StationError whenever the table as it
// stands is refused.
Stationing BreakTableWindow::stationing() const { return Stationing(BreakRowsOf(table_->table()), lineRange()); }

QString BreakTableWindow::sourceText() const {
    // With no break in the table the main window shows nothing for it, even when a file is open.
    if (!holdsBreak(table_->table())) return {};
    const std::filesystem::path& file = table_->currentFile();
    return QStringLiteral("断链表：") + (file.empty() ? QStringLiteral("未保存") : FileNameOf(file));
}

void BreakTableWindow::tableChanged() {
    QString outcome;
    bool refused = false;
    try {
        // Break lengths are signed. A positive length is a long break (长链) and a negative one a
        // short break (短链). A zero length only renames the station prefix (改冠号); it counts in the
        // total but in neither kind.
        const Stationing breaks = stationing();
        int longBreaks = 0;
        int shortBreaks = 0;
        for (const Stationing::Break& b : breaks.breaks()) {
            if (b.length() > 0) ++longBreaks;
            if (b.length() < 0) ++shortBreaks;
        }
        if (!breaks.hasBreaks()) {
            outcome = QStringLiteral("没有断链：桩号即连续里程");
        } else {
            // Traced for breaks of 12.5, −3 and 0 metres in rows 2, 4 and 5:
            // "3个断链（长链1个，短链1个）；第2行长链12.5米…；第4行短链3米…；第5行改冠号…", each part followed by its continuous
            // chainage.
            outcome = QStringLiteral("%1个断链（长链%2个，短链%3个）")
                          .arg(breaks.breaks().size())
                          .arg(longBreaks)
                          .arg(shortBreaks);
            for (const Stationing::Break& b : breaks.breaks()) {
                outcome += QStringLiteral("；第%1行").arg(b.row);
                if (b.length() > 0)
                    outcome += QStringLiteral("长链") + metres(b.length()) + QStringLiteral("米");
                else if (b.length() < 0)
                    outcome += QStringLiteral("短链") + metres(-b.length()) + QStringLiteral("米");
                else
                    outcome += QStringLiteral("改冠号");
                outcome += QStringLiteral("，连续里程") + metres(b.chainage);
            }
        }
    } catch (const StationError& e) {
        // Only StationError becomes the red line. Any other error leaves this method, and the
        // check line keeps its previous text.
        refused = true;
        outcome = QStringLiteral("断链表有误，计算时将拒绝使用：") + ToQString(e.what());
    }
    checkLabel->setText(outcome);
    // The red colour is set only on refusal and cleared on every other outcome, so a table
    // corrected after a refusal returns to the normal colour.
    checkLabel->setStyleSheet(refused ? QStringLiteral("color: rgb(192, 0, 0);") : QString());
    // Emitted on every check, whether or not the text changed.
    emit sourceChanged(sourceText());
}

void BreakTableWindow::openBreakFile() {
    // openTable reports whether a file was taken. A refused or cancelled open leaves the table and
    // the check line as they were.
    if (openTable()) tableChanged();
}

void BreakTableWindow::loadBreakFile(const std::filesystem::path& file) {
    // openFile throws the refusal from setup.read, so tableChanged runs only for a file that was
    // taken.
    table_->openFile(file);
    tableChanged();
}

void BreakTableWindow::saveBreakFile() {
    // Rechecked after a save so sourceText picks up the new file name.
    if (saveTable()) tableChanged();
}

void BreakTableWindow::hideWindow() { hide(); }

}  // namespace ferolin
