/*
 * Presents the active sheet of a SheetBook as a Qt table model, with model rows and columns from 0
 * and CellAddress from 1. Cell writes (type, typeAll, typeOrKeepAsText, clear) go into the active
 * Sheet, which returns the cells it recomputed. changed widens a pending rectangle over them and
 * starts a zero-interval single-shot timer, and flush emits one dataChanged for that rectangle
 * once the event loop runs. Sheet-level edits reset the model or repaint everything, then emit
 * sheetsChanged; typed widths per column are gathered until takeWidestWritten collects them.
 */
#include "workbook/sheet_model.h"

#include "core/numbers.h"
#include "core/shown_number.h"

#include <algorithm>

#include "core/errors.h"
#include "workbook/number_format.h"
#include "ui/failure_text.h"

namespace ferolin::workbook {
namespace {

// The empty space shown beyond the used cells, as spreadsheet programs show it.
constexpr int kMinRows = 200;
constexpr int kMinColumns = 26;
constexpr int kRowMargin = 100;
constexpr int kColumnMargin = 5;

// Uses the string's byte length rather than stopping at a terminator.
QString qt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

SheetModel::SheetModel(QObject* parent)
    : QAbstractTableModel(parent), shownRows_(kMinRows), shownColumns_(kMinColumns) {
    // The model starts with one sheet, so book_ always has an active sheet to show.
    book_ = std::make_unique<SheetBook>();
    book_->insert(0, "Sheet1");
    // A single shot at interval 0 fires once control returns to the event loop, gathering every
    // write made before then into one flush.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, &SheetModel::flush);
}

void SheetModel::replaceSheet(Sheet sheet) {
    std::vector<NamedSheet> sheets;
    sheets.push_back({"Sheet1", std::move(sheet), CellFormats()});
    replaceSheets(std::move(sheets));
}

void SheetModel::replaceSheets(std::vector<NamedSheet> sheets) {
    if (sheets.empty()) throw Error("工作簿中至少要有一个工作表");
    replaceSheets(std::make_unique<SheetBook>(std::move(sheets)));
}

void SheetModel::replaceSheets(std::unique_ptr<SheetBook> book) {
    // Checked before beginResetModel, so a refused book leaves the model as it was.
    if (!book || book->count() == 0) throw Error("工作簿中至少要有一个工作表");
    beginResetModel();
    book_ = std::move(book);
    active_ = 0;
    resetShown();
    endResetModel();
    emit sheetsChanged();
}

void SheetModel::resetShown() {
    // For example, a sheet using 350 rows shows 450, and one using 20 shows 200 (kMinRows); 30
    // used columns show 35.
    shownRows_ = std::clamp(sheet().rowCount() + kRowMargin, kMinRows, kMaxRows);
    shownColumns_ = std::clamp(sheet().columnCount() + kColumnMargin, kMinColumns, kMaxColumns);
    // A reset repaints everything, so the pending repaint rectangle is dropped.
    firstRow_ = 0;
}

void SheetModel::setActiveSheet(int index) {
    // Choosing the sheet already active does nothing, sparing a reset.
    if (index < 0 || index >= sheetCount() || static_cast<std::size_t>(index) == active_) return;
    beginResetModel();
    active_ = static_cast<std::size_t>(index);
    resetShown();
    endResetModel();
    emit sheetsChanged();
}

QString SheetModel::sheetNameProblem(const QString& name, int index) const {
    if (name.isEmpty()) return QStringLiteral("工作表名不能为空");
    if (name.size() > 31) return QStringLiteral("工作表名“%1”太长（最多31个字符）").arg(name);
    for (const QChar c : name) {
        // Control characters below 0x20 are refused too, under the same message.
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20) {
            return QStringLiteral("工作表名“%1”不能含有 [ ] : * ? / \\ 这些字符").arg(name);
        }
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\''))) {
        return QStringLiteral("工作表名“%1”不能以单引号开头或结尾").arg(name);
    }
    for (int i = 0; i < sheetCount(); ++i) {
        // The sheet being renamed is skipped, so changing only the case of its own name passes.
        if (i != index && QString::fromStdString(book_->at(i).name).compare(name, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("已经有名为“%1”的工作表").arg(name);
        }
    }
    return {};
}

QString SheetModel::unusedSheetName() const {
    // With three sheets this tries Sheet4, then Sheet5 if that is taken, and so on.
    for (int n = sheetCount() + 1;; ++n) {
        const QString name = QStringLiteral("Sheet%1").arg(n);
        if (sheetNameProblem(name, -1).isEmpty()) return name;
    }
}

void SheetModel::insertSheet(const QString& name) {
    if (const QString problem = sheetNameProblem(name, -1); !problem.isEmpty()) throw Error(problem.toStdString());
    beginResetModel();
    book_->insert(activeIndex() + 1, name.toStdString());
    // The new sheet sits at active + 1, so this makes it the active one.
    ++active_;
    resetShown();
    endResetModel();
    setModified(true);
    emit sheetsChanged();
}

void SheetModel::renameSheet(int index, const QString& name) {
    if (index < 0 || index >= sheetCount()) return;
    if (const QString problem = sheetNameProblem(name, index); !problem.isEmpty()) throw Error(problem.toStdString());
    // The exact same name is no change and leaves the book unmodified.
    if (book_->at(index).name == name.toStdString()) return;
    book_->rename(index, name.toStdString());
    // The grid's shape is unchanged, but formulas naming the sheet may now show other values.
    repaintAll();
    setModified(true);
    emit sheetsChanged();
}

void SheetModel::removeSheet(int index) {
    if (index < 0 || index >= sheetCount()) return;
    if (sheetCount() == 1) throw Error("工作簿中至少要有一个工作表，无法删除最后一个工作表");
    beginResetModel();
    book_->remove(index);
    // With sheet 2 active, removing sheet 0 moves active_ to 1, the same sheet; removing the
    // active last sheet moves to the new last one; removing the active sheet elsewhere keeps the
    // index, showing its successor.
    if (active_ >= static_cast<std::size_t>(book_->count()) || static_cast<std::size_t>(index) < active_)
        active_ = active_ == 0 ? 0 : active_ - 1;
    resetShown();
    endResetModel();
    setModified(true);
    emit sheetsChanged();
}

std::string SheetModel::inputText(CellAddress address) const {
    const SheetValue v = sheet().value(address);
    // Only a stored number is edited as a date; a formula is edited as its input.
    if (v.kind == SheetValue::Kind::Number && !sheet().formula(address)) {
        if (const std::string* code = formats().at(address); code != nullptr && ShowsDay(*code)) {
            if (auto date = DateEditText(v.number)) return *date;
        }
    }
    return sheet().input(address);
}

std::string SheetModel::shownText(CellAddress address) const {
    const SheetValue v = sheet().value(address);
    if (v.kind == SheetValue::Kind::Number) {
        if (const std::string* code = formats().at(address)) {
            // A format that cannot show the number falls back to the plain value text.
            if (auto shown = FormatNumber(v.number, *code)) return *shown;
        }
    }
    return DisplayText(v);
}

void SheetModel::type(CellAddress address, std::string_view text) {
    std::vector<CellAddress> recomputed;
    if (const auto date = ParseDateText(text)) {
        recomputed = mutableSheet().setValue(address, SheetValue::Number(date->serial));
        // The format is chosen after the value is set, by whether the parsed text had a time of
        // day.
        book_->at(activeIndex()).formats.set(address, date->hasTime ? "yyyy-mm-dd hh:mm" : "yyyy-mm-dd");
    } else {
        recomputed = mutableSheet().type(address, text);
    }
    changed(address, recomputed);
    noteWidth(address, text);
}

void SheetModel::noteWidth(CellAddress address, std::string_view text) {
    if (text.empty()) return;
    // Columns count from 1 in addresses and from 0 in widest_.
    const auto column = static_cast<std::size_t>(address.column - 1);
    if (widest_.size() <= column) {
        widest_.resize(column + 1);
        widestBytes_.resize(column + 1);
    }
    // Bytes are a fair measure of width here; the window measures the winner properly.
    if (text.size() > widestBytes_[column]) {
        widestBytes_[column] = text.size();
        // What is kept is the shown text, though the winner is picked by typed byte length.
        widest_[column] = qt(shownText(address));
    }
}

void SheetModel::typeOrKeepAsText(CellAddress address, std::string_view text) {
    try {
        type(address, text);
    } catch (const FormulaSyntaxError&) {
        // The text that failed as a formula is stored as a plain text value.
        changed(address, mutableSheet().setValue(address, SheetValue::Text(text)));
    }
}

void SheetModel::typeAll(const std::vector<std::pair<CellAddress, std::string>>& cells) {
    if (cells.empty()) return;
    // A date goes in as its serial number, with a date format put on the cell once it is in.
    std::vector<std::pair<CellAddress, std::string>> typed = cells;
    std::vector<std::pair<CellAddress, const char*>> dates;
    for (auto& [address, text] : typed) {
        if (const auto date = ParseDateText(text)) {
            // The date is replaced by its serial number's text, so Sheet::typeAll reads it as a
            // number.
            text = NumberToText(date->serial);
            dates.emplace_back(address, date->hasTime ? "yyyy-mm-dd hh:mm" : "yyyy-mm-dd");
        }
    }
    const std::vector<CellAddress> recomputed = mutableSheet().typeAll(typed);
    // Formats go on only after every value is in.
    for (const auto& [address, code] : dates) book_->at(activeIndex()).formats.set(address, code);
    for (const auto& [address, text] : cells) {
        ensureShown(address);
        noteWidth(address, text);
    }
    changed(cells.front().first, recomputed);
}

void SheetModel::clear(const CellRange& range) {
    const std::vector<CellAddress> changedCells = mutableSheet().clear(range);
    // Nothing is repainted when the range held nothing.
    if (!changedCells.empty()) changed(changedCells.front(), changedCells);
}

void SheetModel::repaintAll() {
    // The whole grid is repainted below, so the pending rectangle is dropped.
    firstRow_ = 0;
    emit dataChanged(index(0, 0), index(shownRows_ - 1, shownColumns_ - 1),
                     {Qt::DisplayRole, Qt::EditRole, Qt::TextAlignmentRole});
    emit cellsWritten();
}

void SheetModel::setModified(bool modified) {
    // modifiedChanged is emitted only on an actual change.
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

void SheetModel::ensureShown(CellAddress address) {
    // Grow in large steps: a batch writing row after row adds rows a thousand at a time.
    if (address.row > shownRows_ - 10 && shownRows_ < kMaxRows) {
        // For example, with 200 rows shown, writing row 195 (past 190) grows to max(295, 1200) =
        // 1200 rows, capped at kMaxRows.
        const int rows = std::min(kMaxRows, std::max(address.row + kRowMargin, shownRows_ + 1000));
        beginInsertRows({}, shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    }
    if (address.column > shownColumns_ - 2 && shownColumns_ < kMaxColumns) {
        // Columns grow only to the margin: writing column 25 with 26 shown gives 30.
        const int columns = std::min(kMaxColumns, address.column + kColumnMargin);
        beginInsertColumns({}, shownColumns_, columns - 1);
        shownColumns_ = columns;
        endInsertColumns();
    }
}

std::vector<QString> SheetModel::takeWidestWritten() {
    widestBytes_.clear();
    // Leaves widest_ empty for the next run of writes.
    return std::exchange(widest_, {});
}

void SheetModel::changed(CellAddress address, const std::vector<CellAddress>& recomputed) {
    ensureShown(address);
    const auto include = [this](CellAddress a) {
        // firstRow_ 0 means no rectangle yet, since rows count from 1.
        if (firstRow_ == 0) {
            firstRow_ = lastRow_ = a.row;
            firstColumn_ = lastColumn_ = a.column;
            return;
        }
        firstRow_ = std::min(firstRow_, a.row);
        lastRow_ = std::max(lastRow_, a.row);
        firstColumn_ = std::min(firstColumn_, a.column);
        lastColumn_ = std::max(lastColumn_, a.column);
    };
    include(address);
    for (const CellAddress a : recomputed) include(a);
    setModified(true);
    // A running timer is not restarted, so the flush comes at the first pass of the event loop.
    if (!flushTimer_.isActive()) flushTimer_.start();
}

void SheetModel::flush() {
    if (firstRow_ == 0) return;
    const QModelIndex topLeft = index(firstRow_ - 1, firstColumn_ - 1);
    // Recomputed cells may lie beyond the shown area, so the corner is clamped to it.
    const QModelIndex bottomRight = index(std::min(lastRow_, shownRows_) - 1, std::min(lastColumn_, shownColumns_) - 1);
    // Cleared before emitting, so writes made by slots of dataChanged start a new rectangle.
    firstRow_ = 0;
    emit dataChanged(topLeft, bottomRight, {Qt::DisplayRole, Qt::EditRole, Qt::TextAlignmentRole});
    emit cellsWritten();
}

int SheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int SheetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownColumns_; }

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const CellAddress address = addressOf(index);
    switch (role) {
        case Qt::DisplayRole: {
            if (!sheet().holds(address)) return {};
            // A number in General shows without the float noise of a computation; the cell keeps it.
            const SheetValue v = sheet().value(address);
            // A number with no format (General) is shown through ShownNumberText.
            if (v.kind == SheetValue::Kind::Number && formats().at(address) == nullptr)
                return qt(ShownNumberText(v.number));
            return qt(shownText(address));
        }
        case Qt::EditRole: return qt(inputText(address));
        case Qt::TextAlignmentRole: {
            const SheetValue v = sheet().value(address);
            // Numbers to the right and texts to the left, as spreadsheets show them; the rest centred.
            if (v.kind == SheetValue::Kind::Number) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            if (v.kind == SheetValue::Kind::Boolean || v.kind == SheetValue::Kind::Error) {
                return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
            }
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
        default: return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    // Section 0 is column 1, named by ColumnName.
    if (orientation == Qt::Horizontal) return QString::fromStdString(ColumnName(section + 1));
    return section + 1;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const std::string text = value.toString().toStdString();
    // Compared with inputText, so a date left as it was is not typed again as a new edit.
    if (text == inputText(addressOf(index))) return true;  // left unchanged: nothing to save
    try {
        type(addressOf(index), text);
        return true;
    } catch (const std::exception& e) {
        emit inputRefused(FailureText(e));
        return false;
    }
}

}  // namespace ferolin::workbook
