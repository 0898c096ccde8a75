/*
 * Turns a table of intersection points into the curve table (直曲表) shown below it, into spreadsheet
 * rows, or into an element table that replaces the main window's. All three paths start at
 * readInput. It takes the stationing from the break table, the start chainage (asked as a station
 * when there are breaks) and the point rows, and reports any problem in a message instead of
 * throwing. computeCurveTable keeps its result in curves_, and curveStations_ holds the stations
 * the input was read with, which curveTexts uses to show chainages as stations. Generating and
 * writing are refused while the long-action gate is running. Opening a new point table clears the
 * curve table of the old points.
 */
#include "windows/alignment/intersection_window.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/spreadsheet.h"
#include "io/intersection_file.h"
#include "ui/greyed_item_reasons.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "windows/kit/controls.h"
#include "windows/kit/long_action.h"
#include "windows/kit/menu_item.h"
#include "windows/kit/sheet_output.h"
#include "windows/kit/table_editor.h"
#include "windows/kit/station_input.h"
#include "windows/kit/stationing_source.h"
#include "windows/kit/table_grid.h"
#include "windows/kit/element_table_source.h"

namespace ferolin {

namespace {

// The patterns double as descriptions, and csv is added to names typed without a suffix.
FileDialogOptions pointFileOptions() {
    FileDialogOptions o;
    o.filters = {{QStringLiteral("*.csv"), QStringLiteral("*.csv")},
                 {QStringLiteral("*.txt"), QStringLiteral("*.txt")}};
    o.defaultExtension = QStringLiteral("csv");
    o.defaultName = QStringLiteral("交点表");
    return o;
}

// The column count comes from the first row, and cells past it in later rows are dropped. An empty
// input still gives a 1 by 1 table, so the grid never has zero rows or columns.
TextTable curveGridTable(const std::vector<std::vector<std::string>>& texts) {
    const int columns = texts.empty() ? 1 : static_cast<int>(texts.front().size());
    TextTable table(std::max<int>(1, static_cast<int>(texts.size())), columns);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        for (std::size_t c = 0; c < texts[r].size() && static_cast<int>(c) < columns; ++c) {
            table.setCell(static_cast<int>(r), static_cast<int>(c), texts[r][c]);
        }
    }
    return table;
}

}  // namespace

// The table the window opens with: a start, two intersection points and an end, with the last
// three columns blank at start and end.
TextTable ExampleIntersectionTable() {
    return TableWithRows(IntersectionHeaders(),
                         {
                             {"起点", "3000000", "500000", "", "", ""},
                             {"JD1", "3000300", "500400", "600", "100", "100"},
                             {"JD2", "3000450", "501000", "800", "120", "80"},
                             {"终点", "3000900", "501500", "", "", ""},
                         },
                         8);
}

IntersectionWindow::IntersectionWindow(Dialogs& dialogs, LongActionGate& gate, ElementTableSource& elements,
                                       Spreadsheet& spreadsheet, StationingSource& stations)
    : TableWindow(dialogs),
      dialogs_(dialogs),
      gate_(gate),
      elements_(elements),
      spreadsheet_(spreadsheet),
      stations_(stations) {
    setObjectName("IntersectionWindow");
    setWindowTitle(QStringLiteral("交点法"));
    createControls();
    createMenus();
    // Runs after the menus so every action and button exists when greyed items get their reasons.
    ShowReasonsOfGreyedItems(*this);
    resize(1200, 660);  // the curve table has twenty columns
}

IntersectionWindow::~IntersectionWindow() = default;

const TextTable& IntersectionWindow::PointTable() const { return table_->table(); }

TextTableModel& IntersectionWindow::PointTableModel() { return table_->model(); }

void IntersectionWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    TableEditorSetup setup;
    setup.table = ExampleIntersectionTable();
    setup.columnWidths = {90, 120, 120, 90, 110, 110};
    setup.editHint = QStringLiteral("选中可以修改交点表");
    setup.files = pointFileOptions();
    createTableEditor(std::move(setup), central);
    tableGrid->setMinimumSize(680, 180);
    layout->addWidget(tableGrid, 2);
    layout->addLayout(table_->makeEditRow());

    auto* actions = new QHBoxLayout;
    startChainageEdit = MakeEdit(central, "startChainageEdit", QStringLiteral("0"));
    startChainageEdit->setMaximumWidth(140);
    actions->addWidget(MakeLabel(central, "startChainageLabel", QStringLiteral("起点里程"), startChainageEdit));
    actions->addWidget(startChainageEdit);
    computeButton = new QPushButton(QStringLiteral("计算"), central);
    computeButton->setObjectName("computeButton");
    generateButton = new QPushButton(QStringLiteral("生成线元表"), central);
    generateButton->setObjectName("generateButton");
    generateButton->setToolTip(QStringLiteral("把交点表换算成线元表，填入主界面"));
    curveTableToWorkbookButton = new QPushButton(QStringLiteral("输出直曲表到Excel"), central);
    curveTableToWorkbookButton->setObjectName("curveTableToWorkbookButton");
    actions->addWidget(computeButton);
    actions->addWidget(generateButton);
    actions->addWidget(curveTableToWorkbookButton);
    actions->addStretch(1);
    layout->addLayout(actions);

    auto* curveCaption = MakeLabel(central, "curveTableLabel", QStringLiteral("直线、曲线及转角表"));
    layout->addWidget(curveCaption);
    // The texts of an empty CurveTable fill the grid before any computation. The same call
    // restores it when a computation fails or the points are replaced.
    curveGrid = new TableGrid(curveGridTable(CurveTableTexts(CurveTable{})), {}, central);
    curveGrid->setObjectName("curveGrid");
    curveGrid->setMinimumHeight(160);
    curveCaption->setBuddy(curveGrid);
    layout->addWidget(curveGrid, 3);
    resultLabel = new QLabel(central);
    resultLabel->setObjectName("resultLabel");
    layout->addWidget(resultLabel);

    // Each button, and Return in the start chainage field, is wrapped in Guarded with the dialogs
    // and this window. Return computes as 计算 does.
    connect(computeButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { computeCurveTable(); }));
    connect(generateButton, &QPushButton::clicked, this, Guarded(dialogs_, this, [this] { generateElementTable(); }));
    connect(curveTableToWorkbookButton, &QPushButton::clicked, this,
            Guarded(dialogs_, this, [this] { writeCurveTable(); }));
    connect(startChainageEdit, &QLineEdit::returnPressed, this,
            Guarded(dialogs_, this, [this] { computeCurveTable(); }));
}

void IntersectionWindow::createMenus() {
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        return AddMenuItem(dialogs_, this, menu, name, caption, std::move(handler));
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->setObjectName("fileMenu");
    openTableAction =
        item(file, "openTableAction", QStringLiteral("打开交点表(*.csv或*.txt)"), [this] { openPointTable(); });
    table_->model().addChangingControls({openTableAction});
    saveTableAction =
        item(file, "saveTableAction", QStringLiteral("保存交点表(*.csv或*.txt)"), [this] { saveTable(); });
    curveTableToWorkbookAction =
        item(file, "curveTableToWorkbookAction", QStringLiteral("输出直曲表到Excel"), [this] { writeCurveTable(); });
    hideAction = item(file, "hideAction", QStringLiteral("退出"), [this] { hideWindow(); });
    // The element table of the main window and the workbook are busy while a long action runs.
    gate_.add({generateButton, curveTableToWorkbookButton, curveTableToWorkbookAction});
}

void IntersectionWindow::message(const QString& text) { dialogs_.message(this, text); }

void IntersectionWindow::openPointTable() {
    // A cancelled or refused open returns with the old curve table still shown.
    if (!table_->open()) return;
    // The curve table and its line belonged to the points that were replaced.
    curves_.reset();
    curveGrid->tableModel().replace(curveGridTable(CurveTableTexts(CurveTable{})));
    resultLabel->clear();
}

void IntersectionWindow::hideWindow() { hide(); }

std::optional<IntersectionWindow::Input> IntersectionWindow::readInput() {
    Input input;
    try {
        // A refused break table throws StationError here. It is reported as a start chainage input
        // error and nothing is computed.
        input.stations = stations_.stationing();
        if (input.stations.hasBreaks()) {
            // With breaks the field holds a station, which AskChainageOf turns into a chainage. A
            // nullopt from it stops the action without a message here.
            const std::optional<double> start =
                AskChainageOf(dialogs_, this, input.stations, TextOf(startChainageEdit));
            if (!start) return std::nullopt;
            input.start = *start;
        }
    } catch (const StationError& e) {
        message(WithReason(QStringLiteral("输入数据错误"), std::string("起点里程：") + e.what()));
        return std::nullopt;
    }
    // Without breaks the field must be a plain number. It is checked before the table is read, so
    // its error names 起点里程.
    if (!input.stations.hasBreaks()) {
        if (auto problem = NumberFieldProblem({{"起点里程", startChainageEdit}})) {
            message(WithReason(QStringLiteral("输入数据错误"), problem));
            return std::nullopt;
        }
    }
    // Set before the point table is read, so a table that fails still leaves this attempt's
    // stations for curveTexts.
    curveStations_ = input.stations;
    try {
        input.points = ReadIntersectionTable(PointTable());
        // The start is parsed here only in the no-break case, after NumberFieldProblem accepted
        // the text.
        if (!input.stations.hasBreaks()) input.start = TextToNumber(TextOf(startChainageEdit));
        return input;
    } catch (const Error& e) {
        message(WithReason(QStringLiteral("交点表无法计算"), std::string(e.what())));
        return std::nullopt;
    }
}

// readInput has already shown its own failures, so a nullopt needs no second message. Only
// ComputeCurveTable's errors are reported here.
std::optional<CurveTable> IntersectionWindow::computed() {
    const std::optional<Input> input = readInput();
    if (!input) return std::nullopt;
    try {
        return ComputeCurveTable(input->points, input->start);
    } catch (const Error& e) {
        message(WithReason(QStringLiteral("交点表无法计算"), std::string(e.what())));
        return std::nullopt;
    }
}

std::vector<std::vector<std::string>> IntersectionWindow::curveTexts(const CurveTable& curves) const {
    // Uses the stations of the latest readInput, so it must follow readInput for the same curves;
    // computed() and computeCurveTable keep that order.
    return CurveTableTexts(curves, curveStations_);
}

void IntersectionWindow::computeCurveTable() {
    // A failed computation also clears curves_, and the grid goes back to the empty curve table.
    curves_ = computed();
    if (!curves_) {
        curveGrid->tableModel().replace(curveGridTable(CurveTableTexts(CurveTable{})));
        resultLabel->setText(QStringLiteral("交点表无法计算"));
        return;
    }
    curveGrid->tableModel().replace(curveGridTable(curveTexts(*curves_)));
    curveGrid->fitColumnsToContents();
    // Three rows ending at chainage 1234.56789 with no breaks give "3个交点，终点里程 1234.568". With
    // breaks the end is shown as station and chainage.
    resultLabel->setText(QStringLiteral("%1个交点，终点里程 %2")
                             .arg(curves_->Rows.size())
                             .arg(curveStations_.hasBreaks() ? StationAndChainage(curveStations_, curves_->EndChainage)
                                                             : ToQString(NumberToText(Round3(curves_->EndChainage)))));
}

void IntersectionWindow::generateElementTable() {
    // While a long action runs, this returns without a message.
    if (gate_.running()) return;
    const std::optional<Input> input = readInput();
    if (!input) return;
    // A placeholder only: it is replaced, or the method returns before it is used.
    TextTable elements(1, 1);
    try {
        elements = ElementTableFromIntersections(input->points, input->start);
    } catch (const Error& e) {
        message(WithReason(QStringLiteral("交点表无法计算"), std::string(e.what())));
        return;
    }
    // The first row is the header, so a table of five rows holds four elements.
    const int count = elements.rowCount() - 1;
    const QString question =
        QStringLiteral("用交点表生成的%1个线元替换主界面的线元表？\n主界面现有的线元表将被替换。").arg(count);
    // Answering no, or closing the box, leaves the main window's table untouched.
    if (!dialogs_.askYesNo(this, QStringLiteral("生成线元表"), question)) return;
    // The model is replaced directly rather than loaded from a file, so the source is shown as
    // generated and unsaved.
    elements_.ElementTableModel().replace(std::move(elements));
    elements_.showSource(QStringLiteral("交点法生成（未保存）"));
    message(QStringLiteral("已生成%1个线元，填入主界面的线元表").arg(count));
}

void IntersectionWindow::writeCurveTable() {
    // computed() runs its own readInput, so the table written reflects the inputs as they are now,
    // not the grid as last computed.
    if (gate_.running()) return;
    const std::optional<CurveTable> curves = computed();
    if (!curves) return;
    Spreadsheet& sheet = spreadsheet_;
    // An application that can be neither reached nor started: the error report.
    SheetOutput out(sheet, sheet.SpreadsheetOpen(), dialogs_, this);
    const std::vector<std::vector<std::string>> texts = curveTexts(*curves);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        // Rows go to spreadsheet rows 1, 2 and on. A false from putRow stops the output at that
        // row, with no completion message.
        if (!out.putRow(texts[r], static_cast<int>(r) + 1)) return;
    }
    message(QStringLiteral("直曲表输出完成！"));
}

}  // namespace ferolin
