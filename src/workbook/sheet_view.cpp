/*
 * Shows the active sheet of a workbook in a table view. It keeps the sheet tabs, the list of all
 * sheets and the current cell in step with the model. The model's sheetsChanged signal rebuilds
 * the run of tabs through showSheetTabs, and each model reset restores the cell that was current
 * on the sheet now shown. Clicks on a tab or in the list go back to the model through
 * setActiveSheet, and showingTabs_ keeps the rebuild itself from switching sheets. Keys arrive in
 * keyPressEvent, which turns any exception into actionFailed. Copy, paste and delete work on
 * selection rectangles, not on single cells.
 */
#include "workbook/sheet_view.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include <QAccessible>
#include <QApplication>
#include <QAbstractListModel>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>

#include "core/errors.h"
#include "core/tab_separated.h"
#include "ui/failure_text.h"

namespace ferolin::workbook {
namespace {

// The names of a workbook's sheets, for the list of every sheet: read from the model when shown, so a list
// of twenty thousand sheets costs nothing until it opens.
class SheetNames final : public QAbstractListModel {
public:
    explicit SheetNames(const SheetModel& sheets, QObject* parent) : QAbstractListModel(parent), sheets_(sheets) {}
    // The list is flat: only the invisible root has rows, one per sheet, so row i of the combo box
    // is sheet i.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : sheets_.sheetCount(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // The row check covers a view that asks for a row after sheets were removed but before
        // reload() reset this model.
        if (!index.isValid() || index.row() >= sheets_.sheetCount()) return {};
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        const std::string& name = sheets_.sheetAt(index.row()).name;
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    // The reset has nothing between begin and end because the names live in the SheetModel. It
    // only makes the combo box forget its row count and cached texts and read them again.
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    // Held by reference, so every call reads the sheets as they are at that moment.
    const SheetModel& sheets_;
};

// The horizontal scroll bar, as high as the sheet tabs beside it: the scroll area gives the row of
// scroll bar widgets the height of its scroll bar.
class TabHighScrollBar : public QScrollBar {
public:
    TabHighScrollBar(QTabBar* tabs, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), tabs_(tabs) {}
    // Takes the larger of the two heights, so tabs taller than the platform's scroll bar are not
    // clipped in the shared row.
    QSize sizeHint() const override {
        QSize size = QScrollBar::sizeHint();
        size.setHeight(std::max(size.height(), tabs_->sizeHint().height()));
        return size;
    }

private:
    QTabBar* tabs_;
};

}  // namespace

SheetView::SheetView(QWidget* parent)
    : QTableView(parent), model_(new SheetModel(this)), sheetTabs_(new QTabBar(this)), sheetList_(new QComboBox(this)) {
    setModel(model_);
    sheetList_->setObjectName(QStringLiteral("SheetList"));
    sheetList_->setToolTip(QStringLiteral("工作簿中的全部工作表"));
    sheetList_->setFocusPolicy(Qt::NoFocus);
    // The list's model reads the view's own model, so a reload() in showSheetTabs is all it needs
    // to follow sheet changes.
    sheetList_->setModel(new SheetNames(*model_, sheetList_));
    sheetList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sheetList_->setMinimumContentsLength(12);
    // With uniform sizes the popup sizes its rows from one item instead of measuring each of
    // possibly thousands of names.
    if (auto* list = qobject_cast<QListView*>(sheetList_->view())) list->setUniformItemSizes(true);
    sheetList_->setMaxVisibleItems(20);
    // Stays hidden until showSheetTabs finds more sheets than kMaxSheetTabs.
    sheetList_->hide();
    sheetTabs_->setObjectName(QStringLiteral("SheetTabs"));
    sheetTabs_->setShape(QTabBar::RoundedSouth);
    sheetTabs_->setDrawBase(false);
    sheetTabs_->setExpanding(false);
    sheetTabs_->setUsesScrollButtons(true);
    sheetTabs_->setFocusPolicy(Qt::NoFocus);
    sheetTabs_->setMaximumWidth(640);
    // The bar is replaced before the widgets are added. The scroll area gives its row of scroll
    // bar widgets this bar's height, and TabHighScrollBar raises that height to the tabs' height.
    setHorizontalScrollBar(new TabHighScrollBar(sheetTabs_, this));
    // Always on, because the tabs live in the scroll bar's row and would disappear with it when
    // nothing needs horizontal scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addScrollBarWidget(sheetList_, Qt::AlignLeft);
    // Added after the list, so the list of every sheet sits to the left of the tabs.
    addScrollBarWidget(sheetTabs_, Qt::AlignLeft);
    showSheetTabs();
    // The height is read after the first fill, so it is the height of a bar that actually holds
    // tabs.
    sheetTabs_->setFixedHeight(sheetTabs_->sizeHint().height());
    connect(model_, &SheetModel::sheetsChanged, this, [this] { showSheetTabs(); });
    // Tab i stands for sheet firstTabSheet_ + i. A double click outside every tab gives -1 and
    // does nothing.
    connect(sheetTabs_, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index < 0) return;
        model_->setActiveSheet(firstTabSheet_ + index);
        emit sheetRenameRequested();
    });
    connect(sheetTabs_, &QTabBar::currentChanged, this, [this](int index) {
        // While showSheetTabs rebuilds the tabs, it changes the current tab itself, so the change
        // is ignored. Otherwise a click sets the active sheet: with firstTabSheet_ 200, tab 3 is
        // sheet 203.
        if (!showingTabs_ && index >= 0) model_->setActiveSheet(firstTabSheet_ + index);
        emit currentCellChanged();
    });
    connect(sheetList_, &QComboBox::activated, this, [this](int index) {
        // The list holds every sheet, so its index is the sheet index itself, with no offset.
        if (!showingTabs_ && index >= 0) model_->setActiveSheet(index);
        emit currentCellChanged();
    });
    // Fixed row heights let the view place a million rows without measuring them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Font height plus 6 pixels of padding, the same for every row.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Wide enough for a seven-digit row number, so the header does not widen while the user
    // scrolls down.
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("1048576")) + 10);
    horizontalHeader()->setDefaultSectionSize(80);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setHighlightSections(true);
    // AnyKeyPressed makes typing open the editor and replace the cell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Starts at A1. Model indexes are 0-based, cell addresses 1-based.
    setCurrentIndex(model_->index(0, 0));
    // A file opened into the grid starts at A1, as a new workbook does; a sheet shown again at the cell
    // that was current on it.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { model_->rememberCurrent(currentAddress()); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        const CellAddress current = model_->sheetAt(model_->activeSheet()).current;
        // ensureShown comes before index() here and in setCurrentAddress: every place that builds
        // an index from an address calls it first.
        model_->ensureShown(current);
        setCurrentIndex(model_->index(current.row - 1, current.column - 1));
    });
}

// Refills the tab bar with a run of at most kMaxSheetTabs sheets starting at firstTabSheet_, then
// reloads the list of every sheet. Existing tabs are renamed in place, and only the surplus ones
// are removed.
void SheetView::showSheetTabs() {
    showingTabs_ = true;
    const int sheets = model_->sheetCount();
    const int active = model_->activeSheet();
    const int shown = std::min(sheets, kMaxSheetTabs);
    // The tabs shown are a run of sheets around the active one; it moves only when the active sheet
    // leaves it.
    if (active < firstTabSheet_ || active >= firstTabSheet_ + shown || firstTabSheet_ + shown > sheets) {
        firstTabSheet_ = std::clamp(active - shown / 2, 0, sheets - shown);
    }
    while (sheetTabs_->count() > shown) sheetTabs_->removeTab(sheetTabs_->count() - 1);
    for (int i = 0; i < shown; ++i) {
        const std::string& name = model_->sheetAt(firstTabSheet_ + i).name;
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        if (i < sheetTabs_->count())
            sheetTabs_->setTabText(i, text);
        else
            sheetTabs_->addTab(text);
    }
    // Because of the clamp above, active - firstTabSheet_ always lies in 0 to shown - 1.
    sheetTabs_->setCurrentIndex(active - firstTabSheet_);
    // The cast holds because the constructor gave the list a SheetNames model.
    static_cast<SheetNames*>(sheetList_->model())->reload();
    sheetList_->setCurrentIndex(active);
    sheetList_->setVisible(sheets > kMaxSheetTabs);
    showingTabs_ = false;
}

// Returns A1 when no cell is current.
CellAddress SheetView::currentAddress() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? SheetModel::addressOf(current) : CellAddress{1, 1};
}

void SheetView::setCurrentAddress(CellAddress address) {
    model_->ensureShown(address);
    // Cell addresses are 1-based and model indexes 0-based, hence the - 1s. scrollTo then brings
    // the cell into the viewport.
    const QModelIndex index = model_->index(address.row - 1, address.column - 1);
    setCurrentIndex(index);
    scrollTo(index);
}

QString SheetView::selectionText() const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) return {};
    // The selection is a list of rectangles (one for a whole-sheet selection): never its cells one by one.
    int top = selection.front().top();
    int bottom = selection.front().bottom();
    int left = selection.front().left();
    int right = selection.front().right();
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    // Counted in long long because rows times columns of a large rectangle overflow int. Example:
    // rows 0 to 2 by columns 1 to 3, plus the single cell at row 4, column 2, make a bounding box
    // of 5 rows by 3 columns. That is 15 cells, and the unselected cells inside it are copied too.
    const long long cells = static_cast<long long>(bottom - top + 1) * (right - left + 1);
    // The limit is checked before any text is built, so a refused copy costs nothing.
    if (cells > kMaxCopiedCells) {
        throw Error("所选区域有" + std::to_string(cells) + "个单元格，超过了复制的上限" +
                    std::to_string(kMaxCopiedCells) + "个，未复制。请选择较小的区域");
    }
    CellBlock block;
    for (int r = top; r <= bottom; ++r) {
        auto& row = block.emplace_back();
        // Each cell gives the text the grid shows, not its formula.
        for (int c = left; c <= right; ++c) row.push_back(model_->shownText({r + 1, c + 1}));
    }
    return QString::fromStdString(TabSeparatedText(block));
}

void SheetView::copySelection() { QApplication::clipboard()->setText(selectionText()); }

void SheetView::pasteClipboard() { pasteText(QApplication::clipboard()->text()); }

void SheetView::pasteText(const QString& text) {
    // An empty block leaves the sheet untouched.
    const CellBlock block = ParseTabSeparated(text.toStdString());
    if (block.empty()) return;
    const CellAddress start = currentAddress();
    std::size_t widest = 0;
    std::vector<std::pair<CellAddress, std::string>> cells;
    for (std::size_t r = 0; r < block.size(); ++r) {
        const int row = start.row + static_cast<int>(r);
        // Rows past the last sheet row are dropped, along with all rows after them.
        if (row > kMaxRows) break;
        // widest counts the full field count of each row that was kept, even fields past the last
        // column. The clamp below bounds the selection.
        widest = std::max(widest, block[r].size());
        for (std::size_t c = 0; c < block[r].size(); ++c) {
            const int column = start.column + static_cast<int>(c);
            // Fields past the last sheet column are dropped for this row only.
            if (column > kMaxColumns) break;
            cells.emplace_back(CellAddress{row, column}, block[r][c]);
        }
    }
    // One edit: the formulas reading the pasted cells are computed once, after all are in.
    model_->typeAll(cells);
    // The pasted block stays selected, as in spreadsheet programs.
    const int lastRow = std::min(kMaxRows, start.row + static_cast<int>(block.size()) - 1);
    // The max with 1 keeps a one-column selection when every kept row is empty. Example: 2 rows of
    // 3 fields pasted at C4 select rows 4 to 5 and columns 3 to 5.
    const int lastColumn = std::min(kMaxColumns, start.column + static_cast<int>(std::max<std::size_t>(widest, 1)) - 1);
    selectionModel()->select(
        QItemSelection(model_->index(start.row - 1, start.column - 1), model_->index(lastRow - 1, lastColumn - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void SheetView::deleteSelection() {
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // Each selection rectangle is cleared as one range. The view's 0-based bounds become
        // 1-based cell addresses.
        const CellRange cells{{range.top() + 1, range.left() + 1}, {range.bottom() + 1, range.right() + 1}};
        model_->clear(cells);
    }
    // The current cell may have been emptied, so the window refreshes the formula bar.
    emit currentCellChanged();
}

void SheetView::widenColumnsToWrittenTexts() {
    // Entry c holds the widest text written into column index c. An empty entry means the column
    // got nothing.
    const std::vector<QString> widest = model_->takeWidestWritten();
    const QFontMetrics metrics(font());
    for (std::size_t c = 0; c < widest.size(); ++c) {
        if (widest[c].isEmpty()) continue;
        // Adds 12 pixels of padding and caps the result at 400: a text 150 pixels wide wants 162.
        const int wanted = std::min(400, metrics.horizontalAdvance(widest[c]) + 12);
        const int column = static_cast<int>(c);
        // Only widens, so a column the user made wider keeps its width.
        if (wanted > columnWidth(column)) setColumnWidth(column, wanted);
    }
}

void SheetView::moveBy(int rows, int columns) {
    const CellAddress a = currentAddress();
    // Clamped to the sheet: moving up from row 1 stays on row 1.
    setCurrentAddress({std::clamp(a.row + rows, 1, kMaxRows), std::clamp(a.column + columns, 1, kMaxColumns)});
}

// No exception may leave an event handler: a failed action becomes a message and the grid goes on.
void SheetView::keyPressEvent(QKeyEvent* event) {
    try {
        handleKey(event);
    } catch (const std::exception& e) {
        emit actionFailed(FailureText(e));
    } catch (...) {
        emit actionFailed(QStringLiteral("发生未知错误"));
    }
}

void SheetView::handleKey(QKeyEvent* event) {
    // Copy and paste are matched only outside editing, so an open editor keeps its own copy and
    // paste. While editing, every key goes to the base class.
    if (state() != QAbstractItemView::EditingState) {
        if (event->matches(QKeySequence::Copy)) {
            copySelection();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            pasteClipboard();
            return;
        }
        switch (event->key()) {
            case Qt::Key_Delete: deleteSelection(); return;
            case Qt::Key_Return:
            // Shift+Enter moves up, plain Enter moves down.
            case Qt::Key_Enter: moveBy((event->modifiers() & Qt::ShiftModifier) ? -1 : 1, 0); return;
            case Qt::Key_Tab: moveBy(0, 1); return;
            case Qt::Key_Backtab: moveBy(0, -1); return;
            default: break;
        }
    }
    QTableView::keyPressEvent(event);
}

// Enter in the cell editor stores the text and moves down; Tab moves right, without opening the next
// cell for editing.
void SheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The base class gets NoHint so it does not move and open the next editor itself. The original
    // hint then chooses the move: Enter gives SubmitModelCache, Tab EditNextItem and Shift+Tab
    // EditPreviousItem.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        moveBy(1, 0);
    else if (hint == QAbstractItemDelegate::EditNextItem)
        moveBy(0, 1);
    else if (hint == QAbstractItemDelegate::EditPreviousItem)
        moveBy(0, -1);
    // Emitted even when nothing moved, so the formula bar shows what the editor stored.
    emit currentCellChanged();
}

void SheetView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        // The cell's place among the accessible table's children, counted as Qt counts them (the header row
        // and column first); a cell beyond what that count can hold is not announced.
        const auto announce = [this](const QItemSelection& ranges, QAccessible::Event kind) {
            if (ranges.isEmpty()) return;
            const QModelIndex first = ranges.front().topLeft();
            // The + 1 makes room for the header column. Example: with 10 columns, the cell at
            // 0-based row 2, column 3 is child (2 + 1) * 11 + 3 + 1 = 37.
            const long long columns = model_->columnCount() + 1;
            const long long child = (first.row() + 1LL) * columns + first.column() + 1;
            // QAccessibleEvent takes an int child, so a larger number cannot be expressed.
            if (child > std::numeric_limits<int>::max()) return;
            QAccessibleEvent event(this, kind);
            event.setChild(static_cast<int>(child));
            QAccessible::updateAccessibility(&event);
        };
        announce(selected, QAccessible::SelectionAdd);
        announce(deselected, QAccessible::SelectionRemove);
    }
#endif
    // QAbstractItemView's own: the repaint, by ranges.
    QAbstractItemView::selectionChanged(selected, deselected);
}

void SheetView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The model gets ensureShown for any cell reached by mouse or keyboard, not only for those set
    // through setCurrentAddress.
    if (current.isValid()) model_->ensureShown(SheetModel::addressOf(current));
    emit currentCellChanged();
}

}  // namespace ferolin::workbook
