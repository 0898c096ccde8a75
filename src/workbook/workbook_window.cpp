/*
 * Runs the workbook window: a tab widget of SheetView grids under a name box and a formula bar,
 * with menus for files, editing, sheets and column widths. It also provides the Spreadsheet
 * operations, which write and read cells either of a workbook given by id or of the active one.
 * Opening and saving go through openFile and saveWorkbook. These convert between sheets and .xlsx
 * or CSV cell lists and do the reading or writing inside runResponsive, which sets busy_ and
 * disables the menus and tab closing; other file and close actions give up while busy_ is set.
 * running_ records whether the window counts as a running program, and the operations check it
 * first. Closing asks about every modified workbook before anything is saved or closed.
 */
#include "workbook/workbook_window.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "io/csv_file.h"
#include "io/xlsx_reader.h"
#include "io/xlsx_writer.h"
#include "workbook/named_sheet.h"
#include "ui/failure_text.h"
#include "ui/greyed_item_reasons.h"
#include "workbook/sheet_book.h"
#include "ui/dialogs.h"
#include "ui/guarded.h"
#include "ui/off_thread.h"

namespace ferolin::workbook {
namespace {

const QString kTitle = QStringLiteral("工作簿");
// Columns sized to their contents at most at once (after an open, or 自动调整列宽).
constexpr std::size_t kMaxColumnsSized = 256;

// Converts with an explicit size, so the view need not be null-terminated.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool isCsv(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // Lowercased byte by byte, so ".CSV" and ".Csv" count as CSV too.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".csv";
}

QString fileNameOf(const std::filesystem::path& file) {
    // The file name is decoded with the platform's file name encoding, not taken as UTF-8.
    return QFile::decodeName(QByteArray::fromStdString(file.filename().string()));
}

// Turns what the file stored for a cell into a value without computing anything. For a formula
// cell, it is the result the file kept.
SheetValue storedValue(const XlsxCell& cell) {
    switch (cell.kind) {
        case XlsxCell::Kind::Number: return SheetValue::Number(cell.number);
        case XlsxCell::Kind::Boolean: return SheetValue::Boolean(cell.number != 0);
        case XlsxCell::Kind::Text: return SheetValue::Text(cell.text);
        case XlsxCell::Kind::Formula: {
            // A formula with no cached text is taken as a number, 0 if the file kept none.
            if (cell.cachedText.empty()) return SheetValue::Number(cell.number);
            // An error a formula gave is stored as its code: it stays an error, not a text.
            for (const std::string_view code :
                 {kValueError, kRefError, kDivZeroError, kNameError, kNumError, kNaError, std::string_view("#NULL!")}) {
                if (cell.cachedText == code) return SheetValue::Error(code);
            }
            // Any other cached text is the formula's text result.
            return SheetValue::Text(cell.cachedText);
        }
        case XlsxCell::Kind::Empty: break;
    }
    return {};
}

// Every sheet of an .xlsx workbook, its cells put without recomputing and then, once all are in (a formula
// may read a sheet after its own), computed once.
std::unique_ptr<SheetBook> sheetsFromXlsx(const std::filesystem::path& file) {
    std::vector<NamedSheet> sheets;
    ReadXlsxSheets(file, {[&](int, const std::string& name) {
                              // Each new sheet starts with recalculation off, so putting its
                              // formulas computes nothing yet.
                              sheets.push_back({name, Sheet(), CellFormats()});
                              sheets.back().sheet.setRecalculation(false);
                              return true;
                          },
                          [&](int, XlsxPlacedCell& c) {
                              // A cell always goes to the sheet begun last, so the reader must
                              // report each sheet before its cells.
                              NamedSheet& named = sheets.back();
                              const CellAddress a{c.row, c.column};
                              if (c.cell.kind == XlsxCell::Kind::Formula) {
                                  std::string_view formula = c.cell.text;
                                  // The formula is stored without its leading '='.
                                  if (formula.starts_with('=')) formula.remove_prefix(1);
                                  named.sheet.setStoredFormula(a, formula, storedValue(c.cell));
                              } else {
                                  named.sheet.setValue(a, storedValue(c.cell));
                              }
                              if (!c.format.empty()) named.formats.set(a, c.format);
                          }});
    return std::make_unique<SheetBook>(std::move(sheets));
}

// A CSV file holds values only: numbers become numbers, everything else text.
// What of a CSV file lies beyond the sheet's last row or column (counted, not kept).
struct LeftOut {
    std::size_t rows = 0;
    std::size_t widestRow = 0;  // fields of the widest row
    // Example: a CSV of 3 rows whose widest row has one field more than kMaxColumns gives rows 0
    // and widestRow kMaxColumns + 1. any() is then true because of the width alone.
    [[nodiscard]] bool any() const { return rows > 0 || widestRow > static_cast<std::size_t>(kMaxColumns); }
};

LeftOut leftOutOf(const CellBlock& block) {
    LeftOut out;
    // Only the rows beyond the last sheet row are counted: a block exactly kMaxRows long leaves
    // rows at 0.
    if (block.size() > static_cast<std::size_t>(kMaxRows)) out.rows = block.size() - static_cast<std::size_t>(kMaxRows);
    for (const auto& row : block) out.widestRow = std::max(out.widestRow, row.size());
    return out;
}

Sheet sheetFromCsv(const CellBlock& block) {
    Sheet sheet;
    // Rows and fields beyond the sheet are skipped, matching what leftOutOf counted.
    for (std::size_t r = 0; r < block.size() && r < static_cast<std::size_t>(kMaxRows); ++r) {
        for (std::size_t c = 0; c < block[r].size() && c < static_cast<std::size_t>(kMaxColumns); ++c) {
            const std::string& field = block[r][c];
            // Empty fields leave their cells empty instead of holding an empty text.
            if (field.empty()) continue;
            const CellAddress a{static_cast<int>(r + 1), static_cast<int>(c + 1)};
            try {
                sheet.setValue(a, SheetValue::Number(TextToNumber(field)));
            } catch (const ConversionError&) {
                sheet.setValue(a, SheetValue::Text(field));
            }
        }
    }
    return sheet;
}

// A non-null formula pointer marks a formula cell. Its Number, Boolean and Empty results are
// written as numbers, Boolean as 0 or 1.
XlsxCell xlsxCellOf(const SheetValue& value, const std::string* formula) {
    if (formula != nullptr) {
        // The computed value goes into the file with the formula, so that programs that do not
        // recalculate show it.
        if (value.kind == SheetValue::Kind::Text || value.kind == SheetValue::Kind::Error) {
            return XlsxCell::FormulaWithText(*formula, value.text);
        }
        return XlsxCell::FormulaWithNumber(*formula, value.number);
    }
    switch (value.kind) {
        case SheetValue::Kind::Number: return XlsxCell::Numeric(value.number);
        case SheetValue::Kind::Boolean: return XlsxCell::Truth(value.number != 0);
        case SheetValue::Kind::Text:
        // An error without a formula is written as its code, as plain text.
        case SheetValue::Kind::Error: return XlsxCell::Plain(value.text);
        case SheetValue::Kind::Empty: break;
    }
    return {};
}

}  // namespace

WorkbookWindow::WorkbookWindow(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("WorkbookWindow"));
    setWindowTitle(kTitle);
    createControls();
    createMenus();
    ShowReasonsOfGreyedItems(*this);
    resize(960, 600);
}

WorkbookWindow::~WorkbookWindow() = default;

void WorkbookWindow::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    auto* bar = new QHBoxLayout;
    NameBox = new QLineEdit(central);
    NameBox->setObjectName(QStringLiteral("NameBox"));
    NameBox->setToolTip(QStringLiteral("当前单元格；输入单元格地址（如A2）后按回车即可跳转"));
    // Wide enough for the longest cell address text, column XFD of row 1048576, plus a margin.
    NameBox->setFixedWidth(NameBox->fontMetrics().horizontalAdvance(QStringLiteral("XFD1048576")) + 16);
    FormulaLabel = new QLabel(QStringLiteral("f<sub>x</sub>"), central);
    FormulaLabel->setObjectName(QStringLiteral("FormulaLabel"));
    FormulaBar = new QLineEdit(central);
    FormulaBar->setObjectName(QStringLiteral("FormulaBar"));
    FormulaBar->setToolTip(QStringLiteral("当前单元格的内容（公式以“=”开头）；修改后按回车保存"));
    FormulaLabel->setBuddy(FormulaBar);
    bar->addWidget(NameBox);
    bar->addWidget(FormulaLabel);
    bar->addWidget(FormulaBar, 1);
    layout->addLayout(bar);

    Tabs = new QTabWidget(central);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setTabPosition(QTabWidget::South);
    // runResponsive turns closing off while a file is read or written, and on again after.
    Tabs->setTabsClosable(true);
    Tabs->setDocumentMode(true);
    layout->addWidget(Tabs, 1);

    StatusNote = new QLabel(this);
    StatusNote->setObjectName(QStringLiteral("StatusNote"));
    statusBar()->addWidget(StatusNote, 1);

    connect(Tabs, &QTabWidget::currentChanged, this, Guarded(dialogs_, this, [this] { showCurrentCell(); }));
    connect(Tabs, &QTabWidget::tabCloseRequested, this,
            Guarded(dialogs_, this, [this](int index) { (void)closeWorkbookAt(index); }));
    connect(FormulaBar, &QLineEdit::returnPressed, this, Guarded(dialogs_, this, [this] { storeFormulaBar(); }));
    connect(NameBox, &QLineEdit::returnPressed, this, Guarded(dialogs_, this, [this] { goToNameBox(); }));
}

void WorkbookWindow::createMenus() {
    // Every menu handler is wrapped by Guarded, like the other handlers of this window.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, Guarded(dialogs_, this, handler));
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    NewAction = item(file, "NewAction", QStringLiteral("新建"), [this] { NewClick(); });
    NewAction->setShortcut(QKeySequence::New);
    OpenAction = item(file, "OpenAction", QStringLiteral("打开..."), [this] { OpenClick(); });
    OpenAction->setShortcut(QKeySequence::Open);
    // The saves' success results are not needed from the menu.
    SaveAction = item(file, "SaveAction", QStringLiteral("保存"), [this] { (void)SaveClick(); });
    SaveAction->setShortcut(QKeySequence::Save);
    SaveAsAction = item(file, "SaveAsAction", QStringLiteral("另存为..."), [this] { (void)SaveAsClick(); });
    SaveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    CloseWorkbookAction =
        item(file, "CloseWorkbookAction", QStringLiteral("关闭工作簿"), [this] { CloseWorkbookClick(); });
    CloseWorkbookAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    // close() goes through closeEvent, so unsaved workbooks are asked about.
    item(file, "ExitAction", QStringLiteral("退出"), [this] { close(); });

    // The grid handles these keys itself (so that an open cell editor keeps its own copy and paste);
    // the menu shows them.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑"));
    item(edit, "CopyAction", QStringLiteral("复制\tCtrl+C"), [this] {
        if (SheetView* w = activeWorkbook()) w->copySelection();
    });
    item(edit, "PasteAction", QStringLiteral("粘贴\tCtrl+V"), [this] {
        if (SheetView* w = activeWorkbook()) w->pasteClipboard();
    });
    item(edit, "DeleteAction", QStringLiteral("删除\tDel"), [this] {
        if (SheetView* w = activeWorkbook()) w->deleteSelection();
    });
    QMenu* sheets = menuBar()->addMenu(QStringLiteral("工作表"));
    InsertSheetAction = item(sheets, "InsertSheetAction", QStringLiteral("插入工作表"), [this] { InsertSheetClick(); });
    RenameSheetAction =
        item(sheets, "RenameSheetAction", QStringLiteral("重命名工作表..."), [this] { RenameSheetClick(); });
    RemoveSheetAction = item(sheets, "RemoveSheetAction", QStringLiteral("删除工作表"), [this] { RemoveSheetClick(); });
    QMenu* format = menuBar()->addMenu(QStringLiteral("格式"));
    item(format, "FitColumnsAction", QStringLiteral("自动调整列宽"), [this] { FitColumnsClick(); });
}

// ---- the five operations

Spreadsheet::WorkbookId WorkbookWindow::SpreadsheetOpen() {
    // Entries whose view was deleted or left its tab are dropped first, so opened_ does not grow
    // with closed workbooks. Ids come from ++lastId_ and are never handed out twice.
    running_ = true;
    std::erase_if(opened_,
                  [this](const auto& entry) { return entry.second.isNull() || Tabs->indexOf(entry.second) < 0; });
    SheetView& view = addWorkbook({}, {}, {});
    opened_.emplace_back(++lastId_, &view);
    show();
    raise();
    return lastId_;
}

SheetView& WorkbookWindow::opened(WorkbookId id, std::string_view action) const {
    // Checks running_ before looking up the id, so a stopped program fails with its own message.
    if (!running_) throw Error("工作簿程序没有运行，无法" + std::string(action));
    for (const auto& [openedId, view] : opened_) {
        // A closed workbook leaves its tab at once and is deleted later.
        if (openedId == id && !view.isNull() && Tabs->indexOf(view) >= 0) return *view;
    }
    throw Error("要写入的工作簿已经关闭，无法" + std::string(action));
}

SheetView& WorkbookWindow::requireActive(std::string_view action) const {
    if (!running_) throw Error("工作簿程序没有运行，无法" + std::string(action));
    SheetView* active = activeWorkbook();
    if (active == nullptr) throw Error("没有打开的工作簿，无法" + std::string(action));
    return *active;
}

void WorkbookWindow::SpreadsheetPutCell(WorkbookId workbook, std::string_view text, int row, int column) {
    // The text is typed, so a text starting with '=' becomes a formula, as in the formula bar.
    opened(workbook, "写入单元格").sheetModel().type({row, column}, text);
}

void WorkbookWindow::SpreadsheetPutCell(std::string_view text, int row, int column) {
    SheetView& active = requireActive("写入单元格");
    active.sheetModel().type({row, column}, text);
}

void WorkbookWindow::SpreadsheetAttach() {
    if (!running_) throw Error("工作簿程序没有运行");
    show();
    raise();
}

CellValue WorkbookWindow::SpreadsheetGetCell(int row, int column) {
    SheetView& active = requireActive("读取单元格");
    // Only addresses IsOnSheet accepts are read; others fail with the row and column in the
    // message.
    if (!IsOnSheet({row, column})) {
        throw Error("单元格（第" + std::to_string(row) + "行第" + std::to_string(column) + "列）不在工作表范围内");
    }
    const SheetValue& v = active.sheetModel().sheet().value({row, column});
    switch (v.kind) {
        case SheetValue::Kind::Empty: return {};
        case SheetValue::Kind::Number: return {CellValue::Kind::Number, v.number, {}};
        // Text, Boolean and Error values all come back as the text the cell shows: a true value as
        // "TRUE", an error as its code.
        default: return {CellValue::Kind::Text, 0, DisplayText(v)};
    }
}

std::pair<int, int> WorkbookWindow::SpreadsheetActiveCell() {
    const CellAddress a = requireActive("读取当前单元格").currentAddress();
    return {a.row, a.column};
}

// ---- the application

void WorkbookWindow::ShowWorkbook() {
    running_ = true;
    // Ensures there is a workbook to show, without adding one when there are already some.
    if (workbookCount() == 0) (void)addWorkbook({}, {}, {});
    show();
    raise();
    activateWindow();
}

bool WorkbookWindow::CloseApplication() {
    if (!running_) return true;
    // Refuses while a file is being read or written, and when the user cancels any save question.
    // running_ stays true in both cases.
    if (busy_ || !closeAllWorkbooks()) return false;
    running_ = false;
    hide();
    return true;
}

void WorkbookWindow::closeEvent(QCloseEvent* event) {
    bool closed = false;
    // closed stays false unless the lambda ran closeAllWorkbooks and it returned true. A false
    // result makes the close ignored, so the window stays.
    RunGuarded(dialogs_, this, [&] { closed = !busy_ && closeAllWorkbooks(); });
    if (!closed) {
        event->ignore();
        return;
    }
    running_ = false;
    event->accept();
}

int WorkbookWindow::workbookCount() const { return Tabs->count(); }

// qobject_cast gives null for an index without a tab, so the callers' null checks cover bad
// indexes.
SheetView* WorkbookWindow::workbookAt(int index) const { return qobject_cast<SheetView*>(Tabs->widget(index)); }

SheetView* WorkbookWindow::activeWorkbook() const { return qobject_cast<SheetView*>(Tabs->currentWidget()); }

SheetView& WorkbookWindow::addWorkbook(Sheet sheet, const QString& name, const std::filesystem::path& file) {
    auto* view = new SheetView(Tabs);
    view->file = file;
    // Untitled workbooks are numbered by a counter that only grows, so a closed workbook's number
    // is not used again.
    view->name = name.isEmpty() ? QStringLiteral("工作簿%1").arg(++untitledCount_) : name;
    view->sheetModel().replaceSheet(std::move(sheet));
    SheetModel* model = &view->sheetModel();
    // The model is a child of the view, so these connections end when the view is deleted. The
    // lambdas' raw view pointer is never called after that.
    connect(model, &SheetModel::modifiedChanged, this, Guarded(dialogs_, this, [this, view] { showTabTitle(*view); }));
    connect(model, &SheetModel::inputRefused, this, Guarded(dialogs_, this, [this](const QString& reason) {
                dialogs_.messageBox(this, QStringLiteral("错误"), reason);
            }));
    connect(model, &SheetModel::cellsWritten, this, Guarded(dialogs_, this, [this, view] {
                view->widenColumnsToWrittenTexts();
                // Only the formula bar text is refreshed here, since a write does not move the
                // current cell.
                if (view == activeWorkbook()) showCurrentContent();
            }));
    connect(model, &SheetModel::sheetsChanged, this, Guarded(dialogs_, this, [this, view] {
                if (view == activeWorkbook()) showCurrentCell();
            }));
    connect(view, &SheetView::sheetRenameRequested, this, Guarded(dialogs_, this, [this, view] {
                if (view == activeWorkbook()) RenameSheetClick();
            }));
    connect(view, &SheetView::actionFailed, this, Guarded(dialogs_, this, [this](const QString& reason) {
                dialogs_.messageBox(this, QStringLiteral("错误"), reason);
            }));
    connect(view, &SheetView::currentCellChanged, this, Guarded(dialogs_, this, [this, view] {
                if (view == activeWorkbook()) showCurrentCell();
            }));
    // The tab is added before showTabTitle, which finds it by indexOf and gives up when the view
    // has no tab.
    const int index = Tabs->addTab(view, view->name);
    showTabTitle(*view);
    Tabs->setCurrentIndex(index);
    view->setFocus();
    return *view;
}

void WorkbookWindow::showTabTitle(SheetView& workbook) {
    const int index = Tabs->indexOf(&workbook);
    if (index < 0) return;
    // A trailing "*" marks unsaved changes. The tooltip gives the full path, or the name for a
    // workbook without a file.
    const QString title = workbook.name + (workbook.sheetModel().isModified() ? QStringLiteral("*") : QString());
    Tabs->setTabText(index, title);
    Tabs->setTabToolTip(index, workbook.file.empty()
                                   ? workbook.name
                                   : QFile::decodeName(QByteArray::fromStdString(workbook.file.string())));
    if (&workbook == activeWorkbook()) setWindowTitle(kTitle + QStringLiteral(" - ") + title);
}

void WorkbookWindow::showCurrentCell() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) {
        NameBox->clear();
        FormulaBar->clear();
        setWindowTitle(kTitle);
        return;
    }
    const CellAddress a = active->currentAddress();
    NameBox->setText(QString::fromStdString(AddressText(a)));
    // The formula bar is not overwritten while it has focus, so text the user is typing survives a
    // move.
    if (!FormulaBar->hasFocus()) FormulaBar->setText(qt(active->sheetModel().inputText(a)));
    showTabTitle(*active);
}

void WorkbookWindow::showCurrentContent() {
    SheetView* active = activeWorkbook();
    if (active == nullptr || FormulaBar->hasFocus()) return;
    const QString content = qt(active->sheetModel().inputText(active->currentAddress()));
    // Identical text is not set again, which would reset the cursor of the line edit.
    if (FormulaBar->text() != content) FormulaBar->setText(content);
}

void WorkbookWindow::storeFormulaBar() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return;
    const CellAddress a = active->currentAddress();
    // A refused input leaves the focus and the typed text in the formula bar, so the user can
    // correct it.
    try {
        active->sheetModel().type(a, FormulaBar->text().toStdString());
    } catch (const std::exception& e) {
        dialogs_.messageBox(this, QStringLiteral("错误"), FailureText(e));
        return;
    }
    active->setFocus();
    // After storing, moves one row down like Enter in the grid, but not below kMaxRows.
    active->setCurrentAddress({std::min(a.row + 1, kMaxRows), a.column});
    showCurrentCell();
}

void WorkbookWindow::goToNameBox() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return;
    // An address ParseAddress refuses leaves the current cell where it was. showCurrentCell then
    // puts the real address back in the name box either way.
    if (const auto a = ParseAddress(NameBox->text().trimmed().toStdString())) {
        active->setCurrentAddress(*a);
        active->setFocus();
    }
    showCurrentCell();
}

// ---- files

void WorkbookWindow::NewClick() {
    running_ = true;
    (void)addWorkbook({}, {}, {});
    show();
}

void WorkbookWindow::OpenClick() {
    FileDialogOptions options;
    options.title = QStringLiteral("打开");
    options.filters = {{QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("*.xlsx")},
                       {QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("*.csv")},
                       {QStringLiteral("所有文件 (*)"), QStringLiteral("*")}};
    const auto file = dialogs_.openFile(this, options);
    // A cancelled dialog gives no file and nothing happens.
    if (file) (void)openFile(*file);
}

namespace {

std::filesystem::file_time_type writeTimeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(file, error);
    // A file that cannot be read for its time gives the default time point, the same value a
    // view's fileTime starts with.
    return error ? std::filesystem::file_time_type{} : time;
}

}  // namespace

SheetView* WorkbookWindow::workbookOf(const std::filesystem::path& file) const {
    for (int i = 0; i < workbookCount(); ++i) {
        SheetView* workbook = workbookAt(i);
        if (workbook == nullptr || workbook->file.empty()) continue;
        std::error_code error;
        // equivalent finds the same file reached by another path. The error_code form reports a
        // missing file as not equivalent instead of throwing.
        if (workbook->file == file || std::filesystem::equivalent(workbook->file, file, error)) return workbook;
    }
    return nullptr;
}

void WorkbookWindow::bringToFront(SheetView& workbook) {
    Tabs->setCurrentWidget(&workbook);
    show();
    raise();
    activateWindow();
    workbook.setFocus();
}

bool WorkbookWindow::openFile(const std::filesystem::path& file) {
    if (busy_) return false;
    SheetView* already = workbookOf(file);
    // An open workbook is only brought forward when it has unsaved changes or the file is
    // unchanged on disk. A workbook with no changes whose file was written since is read again
    // into its own tab.
    if (already != nullptr && (already->sheetModel().isModified() || writeTimeOf(file) == already->fileTime)) {
        running_ = true;
        bringToFront(*already);
        StatusNote->setText(QStringLiteral("“%1”已经打开").arg(already->name));
        return true;
    }
    // A QPointer, so a view deleted while the file is read turns reread null and the file opens in
    // a new tab instead.
    const QPointer<SheetView> reread = already;
    std::unique_ptr<SheetBook> sheets;
    QString note;
    LeftOut leftOut;
    try {
        // Everything is read before any tab changes, so a failed read leaves the window as it was.
        runResponsive([&] {
            if (isCsv(file)) {
                const CellBlock block = ReadCsvFile(file);
                leftOut = leftOutOf(block);
                // A CSV file is one sheet, named after the file as spreadsheet programs name it.
                std::vector<NamedSheet> one;
                one.push_back({XlsxSheetName(file.stem().string()), sheetFromCsv(block), CellFormats()});
                sheets = std::make_unique<SheetBook>(std::move(one));
            } else {
                sheets = sheetsFromXlsx(file);
            }
        });
    } catch (const std::exception& e) {
        dialogs_.messageBox(this, QStringLiteral("错误"), FailureText(e));
        return false;
    }
    running_ = true;
    // An empty workbook nobody has touched gives its place to the file, as in spreadsheet programs.
    SheetView* active = activeWorkbook();
    // Only an untouched, cellless workbook without a file gives way, and never when a workbook is
    // being read again.
    if (reread == nullptr && active != nullptr && active->file.empty() && !active->sheetModel().isModified() &&
        active->sheetModel().sheet().cellCount() == 0) {
        Tabs->removeTab(Tabs->indexOf(active));
        active->deleteLater();
    }
    // A workbook read again keeps its tab (the file changed since it was opened; nothing unsaved is lost).
    SheetView& view = reread != nullptr ? *reread : addWorkbook({}, fileNameOf(file), file);
    view.sheetModel().replaceSheets(std::move(sheets));
    view.fileTime = writeTimeOf(file);
    // Cleared here and set again below only when the CSV lost rows or columns. For .xlsx, leftOut
    // stays empty.
    view.truncatedOnOpen = false;
    if (reread != nullptr) bringToFront(view);
    // Only used columns are measured, and only so many of them: measuring costs a pass over the shown
    // rows per column, and a sheet may use any of 16,384 columns.
    for (const int column : view.sheetModel().sheet().usedColumns(kMaxColumnsSized)) {
        view.resizeColumnToContents(column - 1);
        // Resized to contents, then kept between 60 and 400 pixels.
        view.setColumnWidth(column - 1, std::clamp(view.columnWidth(column - 1), 60, 400));
    }
    if (leftOut.any()) {
        QString what;
        if (leftOut.rows > 0) what += QStringLiteral("超出第%1行的%2行").arg(kMaxRows).arg(leftOut.rows);
        if (leftOut.widestRow > static_cast<std::size_t>(kMaxColumns)) {
            if (!what.isEmpty()) what += QStringLiteral("和");
            what += QStringLiteral("超出第%1列的列（最宽的一行有%2个字段）").arg(kMaxColumns).arg(leftOut.widestRow);
        }
        view.truncatedOnOpen = true;
        note = QStringLiteral("文件中%1超出了工作表的范围，未打开").arg(what);
        dialogs_.messageBox(this, QStringLiteral("提示"), note);
    }
    // An empty note clears an earlier status text.
    StatusNote->setText(note);
    show();
    return true;
}

bool WorkbookWindow::SaveClick() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return false;
    // A workbook without a file goes through Save As to get one.
    if (active->file.empty()) return SaveAsClick();
    return saveWorkbook(*active, active->file);
}

bool WorkbookWindow::SaveAsClick() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return false;
    FileDialogOptions options;
    options.title = QStringLiteral("另存为");
    options.filters = {{QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("*.xlsx")},
                       {QStringLiteral("CSV UTF-8 (逗号分隔) (*.csv)"), QStringLiteral("*.csv")}};
    options.defaultExtension = QStringLiteral("xlsx");
    // Offers the file name when the workbook has one, otherwise its tab name.
    options.defaultName = active->file.empty() ? active->name : fileNameOf(active->file);
    const auto file = dialogs_.saveFile(this, options);
    if (!file) return false;
    return saveWorkbook(*active, *file);
}

bool WorkbookWindow::saveWorkbook(SheetView& workbook, const std::filesystem::path& file) {
    if (busy_) return false;
    // The file holds more than was opened: saving over it loses the rest, so the user decides.
    if (workbook.truncatedOnOpen && file == workbook.file &&
        !dialogs_.askYesNo(this, kTitle,
                           QStringLiteral("“%1”打开时有超出工作表范围的内容未打开，保存将丢失这些内容。是否仍要保存？")
                               .arg(workbook.name))) {
        return false;
    }
    const SheetModel& model = workbook.sheetModel();
    const Sheet& sheet = model.sheet();
    QString leftOutSheets;
    try {
        // The cells are copied here, so that writes arriving while the file is written do not race it.
        if (isCsv(file)) {
            for (int i = 0; i < model.sheetCount(); ++i) {
                if (i == model.activeSheet()) continue;
                leftOutSheets += (leftOutSheets.isEmpty() ? QString() : QStringLiteral("、")) +
                                 QStringLiteral("“%1”").arg(qt(model.sheetAt(i).name));
            }
            // One row per sheet row. Each cell resizes its row to its own column, so this relies
            // on forEachCell giving a row's cells in increasing column order.
            CellBlock block(static_cast<std::size_t>(sheet.rowCount()));
            sheet.forEachCell([&](CellAddress a, const SheetValue&, const std::string*) {
                auto& row = block[static_cast<std::size_t>(a.row - 1)];
                row.resize(static_cast<std::size_t>(a.column));
                row.back() = model.shownText(a);  // dates as dates, as the grid shows them
            });
            runResponsive([&] { WriteCsvFile(file, block); });
        } else {
            // Every sheet is written with its name. A cell without a format gets an empty format
            // string.
            std::vector<XlsxSheetCells> sheets;
            for (int i = 0; i < model.sheetCount(); ++i) {
                const NamedSheet& named = model.sheetAt(i);
                XlsxSheetCells& out = sheets.emplace_back();
                out.name = named.name;
                out.cells.reserve(named.sheet.cellCount());
                named.sheet.forEachCell([&](CellAddress a, const SheetValue& v, const std::string* formula) {
                    const std::string* format = named.formats.at(a);
                    out.cells.push_back({a.row, a.column, xlsxCellOf(v, formula), format ? *format : std::string()});
                });
            }
            runResponsive([&] { WriteXlsxFile(file, sheets); });
        }
    } catch (const std::exception& e) {
        dialogs_.messageBox(this, QStringLiteral("错误"), FailureText(e));
        return false;
    }
    // Saving over the truncated file keeps the flag, so the next save there asks again. A save to
    // another file clears it.
    if (workbook.file != file) workbook.truncatedOnOpen = false;
    workbook.file = file;
    workbook.fileTime = writeTimeOf(file);
    workbook.name = fileNameOf(file);
    // Marked unmodified only after the write succeeded. A failed save returned above with the
    // changes still marked.
    workbook.sheetModel().setModified(false);
    showTabTitle(workbook);
    StatusNote->setText(
        QStringLiteral("已保存到“%1”").arg(QFile::decodeName(QByteArray::fromStdString(file.string()))));
    if (!leftOutSheets.isEmpty()) {
        // A CSV file holds one sheet: the user learns which ones it does not hold.
        const QString note = QStringLiteral("CSV文件只能保存一个工作表：已保存当前工作表“%1”，工作表%2未保存到“%3”中")
                                 .arg(qt(model.sheetAt(model.activeSheet()).name), leftOutSheets, fileNameOf(file));
        StatusNote->setText(note);
        dialogs_.messageBox(this, QStringLiteral("提示"), note);
    }
    return true;
}

void WorkbookWindow::CloseWorkbookClick() {
    if (Tabs->currentIndex() >= 0) (void)closeWorkbookAt(Tabs->currentIndex());
}

// ---- sheets

void WorkbookWindow::InsertSheetClick() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return;
    // The model picks a name not yet in use.
    active->sheetModel().insertSheet(active->sheetModel().unusedSheetName());
    active->setFocus();
}

void WorkbookWindow::RenameSheetClick() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return;
    SheetModel& model = active->sheetModel();
    const int index = model.activeSheet();
    QString current = qt(model.sheetAt(index).name);
    // A name that cannot be used is said why, and asked for again.
    for (;;) {
        const std::optional<QString> name = dialogs_.inputText(this, QStringLiteral("重命名工作表"),
                                                               QStringLiteral("工作表名（最多31个字符）："), current);
        if (!name) return;
        // The trimmed name is both checked and stored. An empty problem text means the name can be
        // used.
        const QString problem = model.sheetNameProblem(name->trimmed(), index);
        if (problem.isEmpty()) {
            model.renameSheet(index, name->trimmed());
            return;
        }
        dialogs_.messageBox(this, QStringLiteral("错误"), problem);
        // The next prompt shows what the user typed, not the old name.
        current = *name;
    }
}

void WorkbookWindow::RemoveSheetClick() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return;
    SheetModel& model = active->sheetModel();
    const int index = model.activeSheet();
    const QString name = qt(model.sheetAt(index).name);
    // The last sheet is never removed. An empty sheet is removed without asking.
    if (model.sheetCount() == 1) {
        dialogs_.messageBox(this, QStringLiteral("提示"),
                            QStringLiteral("工作簿中至少要有一个工作表，无法删除“%1”").arg(name));
        return;
    }
    if (model.sheetAt(index).sheet.cellCount() > 0 &&
        !dialogs_.askYesNo(this, kTitle, QStringLiteral("工作表“%1”中有数据，删除后无法恢复。是否删除？").arg(name))) {
        return;
    }
    model.removeSheet(index);
}

void WorkbookWindow::FitColumnsClick() {
    SheetView* active = activeWorkbook();
    if (active == nullptr) return;
    for (const int column : active->sheetModel().sheet().usedColumns(kMaxColumnsSized)) {
        active->resizeColumnToContents(column - 1);
        // Kept between 40 and 600 pixels, a wider range than after an open.
        active->setColumnWidth(column - 1, std::clamp(active->columnWidth(column - 1), 40, 600));
    }
}

bool WorkbookWindow::closeWorkbookAt(int index) {
    if (busy_) return false;
    SheetView* workbook = workbookAt(index);
    if (workbook == nullptr) return true;
    if (workbook->sheetModel().isModified()) {
        // Made current before asking, so the user sees which workbook is meant, and because
        // SaveClick saves the current workbook.
        Tabs->setCurrentIndex(index);
        switch (dialogs_.askSaveChanges(this, kTitle, QStringLiteral("是否保存对“%1”的更改？").arg(workbook->name))) {
            case SaveChoice::Cancel: return false;
            case SaveChoice::Save:
                // A cancelled or failed save keeps the workbook open.
                if (!SaveClick()) return false;
                break;
            case SaveChoice::Discard: break;
        }
    }
    // Looked up again by widget rather than by the old index.
    Tabs->removeTab(Tabs->indexOf(workbook));
    workbook->deleteLater();
    showCurrentCell();
    return true;
}

bool WorkbookWindow::closeAllWorkbooks() {
    const std::optional<ChangeAnswers> answers = askAboutChanges();
    // Nothing is saved or closed until every modified workbook has an answer.
    return answers && closeAsAnswered(*answers);
}

std::optional<WorkbookWindow::ChangeAnswers> WorkbookWindow::askAboutChanges() {
    if (busy_) return std::nullopt;
    ChangeAnswers answers;
    const int current = Tabs->currentIndex();
    for (int i = 0; i < workbookCount(); ++i) {
        SheetView* workbook = workbookAt(i);
        if (workbook == nullptr || !workbook->sheetModel().isModified()) continue;
        Tabs->setCurrentIndex(i);
        const SaveChoice choice =
            dialogs_.askSaveChanges(this, kTitle, QStringLiteral("是否保存对“%1”的更改？").arg(workbook->name));
        // Cancel restores the tab that was current before the questions. Nothing has been saved at
        // that point.
        if (choice == SaveChoice::Cancel) {
            Tabs->setCurrentIndex(current);
            return std::nullopt;
        }
        answers.emplace_back(workbook, choice);
    }
    return answers;
}

bool WorkbookWindow::closeAsAnswered(const ChangeAnswers& answers) {
    if (busy_) return false;
    for (const auto& [workbook, choice] : answers) {
        if (workbook == nullptr || choice != SaveChoice::Save) continue;
        // Made current because SaveClick saves the current workbook.
        Tabs->setCurrentWidget(workbook);
        // A failed save stops here: earlier workbooks are saved, but none is closed.
        if (!SaveClick()) return false;
    }
    // Only now does anything close.
    while (workbookCount() > 0) {
        SheetView* workbook = workbookAt(0);
        // Always removes the first tab, so the loop ends when the tab widget is empty.
        Tabs->removeTab(0);
        workbook->deleteLater();
    }
    showCurrentCell();
    StatusNote->clear();
    return true;
}

// Runs work through RunOffThread with busy_ set, the menu bar disabled and tabs not closable. Any
// exception is held until the flags are restored, then rethrown to the caller.
void WorkbookWindow::runResponsive(const std::function<void()>& work) {
    busy_ = true;
    menuBar()->setEnabled(false);
    Tabs->setTabsClosable(false);
    std::exception_ptr failure;
    try {
        RunOffThread(work);
    } catch (...) {
        failure = std::current_exception();
    }
    busy_ = false;
    menuBar()->setEnabled(true);
    Tabs->setTabsClosable(true);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace ferolin::workbook
