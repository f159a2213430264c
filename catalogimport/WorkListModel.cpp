/*
 * Serves a work table to a Qt grid through a PagedRows cache whose reader callback is readRows.
 * refresh counts the rows and empties the cache, and value reads through that cache. setMarker
 * writes Marker to the database first, and only then patches a held page.
 */
#include "catalogimport/WorkListModel.h"

#include "widgets/ErrorReport.h"
#include "core/Row.h"

namespace {

const char* const kCaptions[WorkListModel::ColumnCount] = {"Kies", "Artiest", "Titel", "Jaartal", "path"};
// The id sits after the five shown columns, at index 5 of each row's values.
constexpr int kIdSlot = WorkListModel::ColumnCount;

}  // namespace

// Pages hold 128 rows, with at most 8 held at a time; page read errors go to reportErrorLater.
WorkListModel::WorkListModel(QObject* parent)
    : QAbstractTableModel(parent),
      rows_(kPageSize, kMaxPages, [this](int first, int count) { return readRows(first, count); },
            [this](const QString& message) { reportErrorLater(this, message); }) {}

void WorkListModel::setTable(const Database& work, const QString& table) {
  db_ = work;
  table_ = table;
  refresh();
}

void WorkListModel::refresh() {
  qint64 n = 0;
  // The count is taken before the reset so the grid gets the new count and an empty cache
  // together; a closed database gives 0 rows.
  if (db_.isOpen()) n = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table_)).toLongLong();
  beginResetModel();
  count_ = static_cast<int>(n);
  rows_.reset();
  endResetModel();
}

PagedRows::Page WorkListModel::readRows(int first, int count) const {
  PagedRows::Page rows;
  rows.reserve(count);
  const QString sql =
      QStringLiteral("SELECT [Marker],[artiest],[titel],[jaartal],[path],[id] FROM [%1] ORDER BY [id] LIMIT ? OFFSET ?")
          .arg(table_);
  // ORDER BY id keeps row numbers stable across pages; first 256 with count 128 reads rows 256 to
  // 383.
  for (const Row& r : db_.rows(sql, {count, first})) {
    PagedRows::Values values(ColumnCount + 1);
    // A result with fewer columns leaves the rest null, so its id reads as 0.
    for (int c = 0; c <= ColumnCount && c < r.size(); ++c) values[c] = r.at(c);
    rows.append(std::move(values));
  }
  return rows;
}

QVariant WorkListModel::value(int row, int column) const {
  // Column may be kIdSlot (5) though the grid shows only 0 to 4; a null page pointer gives a null
  // value.
  if (row < 0 || row >= count_ || column < 0 || column > kIdSlot) return {};
  const PagedRows::Values* values = rows_.row(row);
  return values ? (*values)[column] : QVariant();
}

qint64 WorkListModel::idAt(int row) const { return value(row, kIdSlot).toLongLong(); }

bool WorkListModel::setMarker(int row, bool tick) {
  if (!ticksEnabled_ || row < 0 || row >= count_) return false;
  const qint64 id = idAt(row);
  const bool written = guarded([&] {
    db_.update(table_, QStringLiteral("id"), id, Row{{QStringLiteral("Marker"), yesNo(tick)}});
  });
  // The held copy changes only after the database took the write, so the grid shows no tick that
  // was not stored.
  if (!written) return false;
  if (PagedRows::Values* held = rows_.heldRow(row)) (*held)[ColKies] = yesNo(tick);
  const QModelIndex i = index(row, ColKies);
  emit dataChanged(i, i, {Qt::CheckStateRole});
  return true;
}

void WorkListModel::setTicksEnabled(bool enabled) {
  if (enabled == ticksEnabled_) return;
  ticksEnabled_ = enabled;
  // The whole Kies column is redrawn because its flags follow ticksEnabled_.
  if (count_ > 0) emit dataChanged(index(0, ColKies), index(count_ - 1, ColKies));
}

int WorkListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int WorkListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant WorkListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.column() == ColKies) {
    // Any nonzero Marker is ticked, such as the -1 of a new track.
    if (role == Qt::CheckStateRole) return value(index.row(), ColKies).toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  if (role == Qt::DisplayRole) {
    const QVariant v = value(index.row(), index.column());
    return v.isNull() ? QVariant() : QVariant(v.toString());
  }
  return {};
}

Qt::ItemFlags WorkListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The cell stays selectable so row selection still works while ticks are off.
  if (index.column() == ColKies && !ticksEnabled_) return Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant WorkListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
    return QString::fromLatin1(kCaptions[section]);
  return QAbstractTableModel::headerData(section, o, role);
}
