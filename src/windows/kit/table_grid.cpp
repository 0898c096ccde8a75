#include "windows/kit/table_grid.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/tab_separated.h"

namespace ferolin {

CellStyle CellStyleForRow(int tableRow) {
    if (tableRow % 2 == 1) return {QApplication::palette().color(QPalette::ToolTipBase), QColor(Qt::red)};
    return {QColor(Qt::white), QColor(0, 128, 0)};
}

namespace {

// Paints a data cell in its row's colours, its text on one line centred both ways; a text wider than its
// column is elided at its end ("0.4040…") from the left edge instead of losing both ends. A selected cell
// gets a translucent highlight over the row colour so that the colours still show while a range is marked.
class CellStyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every keystroke goes into the table at once, as in a grid of text cells: an action started while a
    // cell is still being typed (a menu item does not end the editing) computes with what is on screen.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            connect(line, &QLineEdit::textEdited, this,
                    [this, line] { emit const_cast<CellStyleDelegate*>(this)->commitData(line); });
        }
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const CellStyle style = CellStyleForRow(index.row() + 1);
        painter->save();
        painter->fillRect(option.rect, style.background);
        if (option.state & QStyle::State_Selected) {
            QColor highlight = option.palette.color(QPalette::Highlight);
            highlight.setAlpha(70);
            painter->fillRect(option.rect, highlight);
        }
        painter->setPen(style.text);
        painter->setFont(option.font);
        const QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics metrics(option.font);
        if (metrics.horizontalAdvance(text) <= textRect.width()) {
            painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
        } else {
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(text, Qt::ElideRight, textRect.width()));
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

}  // namespace

TableGrid::TableGrid(TextTable table, const std::vector<int>& columnWidths, QWidget* parent)
    : QTableView(parent), model_(new TextTableModel(std::move(table), this)) {
    setModel(model_);
    // A long action locks the table: a cell being typed keeps its text and its editor closes.
    connect(model_, &TextTableModel::lockChanged, this, [this](bool locked) {
        if (locked) finishEditing();
    });
    setItemDelegate(new CellStyleDelegate(this));
    verticalHeader()->hide();  // no fixed column
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // The fixed header row in the light blue of an active window caption's gradient.
    QPalette headerPalette = horizontalHeader()->palette();
    headerPalette.setColor(QPalette::Button, QColor(0xB9, 0xD1, 0xEA));
    horizontalHeader()->setPalette(headerPalette);
    baseWidths_ = columnWidths;
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setResizeContentsPrecision(1000);
    fitColumnsToContents();
    // A table put in place of another (a file, a generated table) widens the columns its texts need.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { fitColumnsToContents(); });
}

void TableGrid::fitColumnsToContents() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const auto i = static_cast<std::size_t>(c);
        const int base = i < baseWidths_.size() ? baseWidths_[i] : horizontalHeader()->defaultSectionSize();
        setColumnWidth(c, std::max({base, sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c)}));
    }
}

void TableGrid::finishEditing() {
    if (state() != QAbstractItemView::EditingState) return;
    // Keep what was typed so far, as a grid does when editing is switched off.
    QWidget* editor = QApplication::focusWidget();
    if (editor != nullptr && viewport()->isAncestorOf(editor)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TableGrid::setEditable(bool editable) {
    if (!editable) finishEditing();
    model_->setEditable(editable);
}

void TableGrid::addRow() { model_->appendRow(); }

void TableGrid::clear() { model_->clearData(); }

namespace {

struct Block {
    int top = 0, left = 0, bottom = -1, right = -1;  // model coordinates, inclusive
};

Block selectedBlock(const QItemSelectionModel* selection, const QModelIndex& current) {
    const QModelIndexList indexes = selection->selectedIndexes();
    if (indexes.isEmpty()) {
        if (!current.isValid()) return {};
        return {current.row(), current.column(), current.row(), current.column()};
    }
    Block b{indexes.first().row(), indexes.first().column(), indexes.first().row(), indexes.first().column()};
    for (const QModelIndex& i : indexes) {
        b.top = std::min(b.top, i.row());
        b.bottom = std::max(b.bottom, i.row());
        b.left = std::min(b.left, i.column());
        b.right = std::max(b.right, i.column());
    }
    return b;
}

}  // namespace

void TableGrid::copySelection() {
    const Block b = selectedBlock(selectionModel(), currentIndex());
    if (b.bottom < b.top) return;
    CellBlock cells;
    for (int r = b.top; r <= b.bottom; ++r) {
        auto& row = cells.emplace_back();
        for (int c = b.left; c <= b.right; ++c) row.push_back(model_->table().cell(r + 1, c));
    }
    QApplication::clipboard()->setText(QString::fromStdString(TabSeparatedText(cells)));
}

void TableGrid::paste() {
    if (!model_->acceptsTyping()) return;
    const CellBlock cells = ParseTabSeparated(QApplication::clipboard()->text().toStdString());
    if (cells.empty()) return;
    QModelIndex start = currentIndex();
    if (!start.isValid()) {
        const Block b = selectedBlock(selectionModel(), {});
        start = b.bottom >= b.top ? model_->index(b.top, b.left) : model_->index(0, 0);
    }
    const int firstRow = start.isValid() ? start.row() + 1 : 1;  // table coordinates
    const int firstColumn = start.isValid() ? start.column() : 0;
    const int columns = model_->table().columnCount();
    // Cells beyond the last column are dropped; rows are added as the block needs them.
    model_->appendRows(firstRow + static_cast<int>(cells.size()) - model_->table().rowCount());
    int widest = 0;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const auto& row = cells[r];
        for (std::size_t c = 0; c < row.size() && firstColumn + static_cast<int>(c) < columns; ++c) {
            model_->setCell(firstRow + static_cast<int>(r), firstColumn + static_cast<int>(c), row[c]);
        }
        widest = std::max(widest, static_cast<int>(row.size()));
    }
    const int lastColumn = std::min(columns - 1, firstColumn + widest - 1);
    selectionModel()->select(QItemSelection(model_->index(firstRow - 1, firstColumn),
                                            model_->index(firstRow - 2 + static_cast<int>(cells.size()), lastColumn)),
                             QItemSelectionModel::ClearAndSelect);
}

void TableGrid::deleteSelection() {
    if (!model_->acceptsTyping()) return;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) model_->setCell(i.row() + 1, i.column(), "");
}

void TableGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && model_->acceptsTyping()) {
        deleteSelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace ferolin
