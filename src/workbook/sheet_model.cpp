#include "workbook/sheet_model.h"

#include <algorithm>

namespace ferolin::workbook {
namespace {

// The empty space shown beyond the used cells, as spreadsheet programs show it.
constexpr int kMinRows = 200;
constexpr int kMinColumns = 26;
constexpr int kRowMargin = 100;
constexpr int kColumnMargin = 5;

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SheetModel::SheetModel(QObject* parent)
    : QAbstractTableModel(parent), shownRows_(kMinRows), shownColumns_(kMinColumns) {
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, &SheetModel::flush);
}

void SheetModel::replaceSheet(Sheet sheet) {
    beginResetModel();
    sheet_ = std::move(sheet);
    shownRows_ = std::clamp(sheet_.rowCount() + kRowMargin, kMinRows, kMaxRows);
    shownColumns_ = std::clamp(sheet_.columnCount() + kColumnMargin, kMinColumns, kMaxColumns);
    firstRow_ = 0;
    endResetModel();
}

void SheetModel::type(CellAddress address, std::string_view text) {
    const auto recomputed = sheet_.type(address, text);
    changed(address, recomputed);
    if (!text.empty()) {
        const auto column = static_cast<std::size_t>(address.column - 1);
        if (widest_.size() <= column) {
            widest_.resize(column + 1);
            widestBytes_.resize(column + 1);
        }
        // Bytes are a fair measure of width here; the window measures the winner properly.
        if (text.size() > widestBytes_[column]) {
            widestBytes_[column] = text.size();
            widest_[column] = qt(DisplayText(sheet_.value(address)));
        }
    }
}

void SheetModel::typeOrKeepAsText(CellAddress address, std::string_view text) {
    try {
        type(address, text);
    } catch (const FormulaSyntaxError&) {
        changed(address, sheet_.setValue(address, SheetValue::Text(text)));
    }
}

void SheetModel::clear(const CellRange& range) {
    const std::vector<CellAddress> changedCells = sheet_.clear(range);
    if (!changedCells.empty()) changed(changedCells.front(), changedCells);
}

void SheetModel::setModified(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

void SheetModel::ensureShown(CellAddress address) {
    // Grow in large steps: a batch writing row after row adds rows a thousand at a time.
    if (address.row > shownRows_ - 10 && shownRows_ < kMaxRows) {
        const int rows = std::min(kMaxRows, std::max(address.row + kRowMargin, shownRows_ + 1000));
        beginInsertRows({}, shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    }
    if (address.column > shownColumns_ - 2 && shownColumns_ < kMaxColumns) {
        const int columns = std::min(kMaxColumns, address.column + kColumnMargin);
        beginInsertColumns({}, shownColumns_, columns - 1);
        shownColumns_ = columns;
        endInsertColumns();
    }
}

std::vector<QString> SheetModel::takeWidestWritten() {
    widestBytes_.clear();
    return std::exchange(widest_, {});
}

void SheetModel::changed(CellAddress address, const std::vector<CellAddress>& recomputed) {
    ensureShown(address);
    const auto include = [this](CellAddress a) {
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
    if (!flushTimer_.isActive()) flushTimer_.start();
}

void SheetModel::flush() {
    if (firstRow_ == 0) return;
    const QModelIndex topLeft = index(firstRow_ - 1, firstColumn_ - 1);
    const QModelIndex bottomRight = index(std::min(lastRow_, shownRows_) - 1, std::min(lastColumn_, shownColumns_) - 1);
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
            const SheetValue& v = sheet_.value(address);
            if (v.isEmpty()) return {};
            return qt(DisplayText(v));
        }
        case Qt::EditRole: return qt(sheet_.input(address));
        case Qt::TextAlignmentRole: {
            const SheetValue& v = sheet_.value(address);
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
    if (text == sheet_.input(addressOf(index))) return true;  // left unchanged: nothing to save
    try {
        type(addressOf(index), text);
        return true;
    } catch (const std::exception& e) {
        emit inputRefused(QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace ferolin::workbook
