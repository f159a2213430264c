#include "tracklist/TrackListModel.h"

#include "data/ListQueries.h"
#include "data/TrackRules.h"
#include "widgets/ErrorReport.h"
#include "core/Row.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <limits>

namespace {

struct ColumnDef {
  const char* column;
  const char* caption;
  int width;
};

const ColumnDef kColumns[TrackListModel::ColumnCount] = {
    {"id", "id", 3200},           {"Marker", "", 661},         {"Artiest", "Artiest", 6456},
    {"Titel", "Titel", 6324},     {"Jaartal", "Jaartal", 1111}, {"LengteMin", "Min", 714},
    {"LengteSec", "Sec", 714},    {"Taal", "Taal", 2275},       {"Tempo", "Tempo", 2672},
    {"Genre", "Genre", 3200},     {"Mood", "Stemming", 3228},   {"Score", "Score", 979},
    {"Stem", "Stem", 3200},       {"BPM", "BPM", 1508},         {"Uren", "Uren", 1032},
    {"import", "ImportDatum", 3200}, {"Type", "Type", 2170},    {"path", "path", 3200},
};

QString selectColumns() {
  QStringList cols;
  for (const ColumnDef& c : kColumns) cols << QStringLiteral("[%1]").arg(QString::fromLatin1(c.column));
  return cols.join(QLatin1Char(','));
}

}  // namespace

TrackListModel::TrackListModel(QObject* parent)
    : QAbstractTableModel(parent),
      rows_(kPageSize, kMaxPages, [this](int first, int count) { return readRows(first, count); },
            [this](const QString& message) { reportErrorLater(this, message); }) {}

QString TrackListModel::columnName(int column) {
  return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumns[column].column) : QString();
}

QString TrackListModel::caption(int column) {
  return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumns[column].caption) : QString();
}

int TrackListModel::widthTwips(int column) {
  return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}

void TrackListModel::setQuery(const Query& q) {
  // Count first: a query the database refuses leaves the grid as it was.
  bool held = false;
  const qint64 n = db_.isOpen() ? countHolding(q, held) : 0;
  beginResetModel();
  query_ = q;
  kept_.clear();
  keptLive_ = false;
  count_ = static_cast<int>(qMin<qint64>(n, std::numeric_limits<int>::max()));
  rows_.reset();
  // A reader that could not hold the file as counted has lost the ids.
  const std::shared_ptr<ListSnapshot> snapshot = snapshot_.lock();
  if (!snapshot || (!held && snapshot->stopped())) read_.reset();  // no reader: read live
  else read_ = held ? snapshot->read(q, listquery::pagingOrder(q)) : ListSnapshot::lostRead();
  endResetModel();
}

qint64 TrackListModel::countHolding(const Query& q, bool& held) {
  held = false;
  const std::shared_ptr<ListSnapshot> snapshot = snapshot_.lock();
  if (!snapshot) return counts_->count(db_, q);
  // A count refused before the hold leaves the reader, and the read of the
  // rows still shown, as they are.
  bool holding = false;
  try {
    // Nothing committed between the count and the hold: the file held is
    // the one counted. Else, rarely, once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const QString before = QueryCounts::stateOf(db_);
      const qint64 n = counts_->count(db_, q);
      if (!snapshot->hold()) return n;
      holding = true;
      if (!db_.inTransaction() && QueryCounts::stateOf(db_) == before) {
        held = true;
        return n;
      }
    }
    // Counted in the file held itself.
    const qint64 n = snapshot->count(q);
    held = true;
    return n;
  } catch (const DbError&) {
    if (holding) snapshot->end();
    throw;
  }
}

QVector<qint64> TrackListModel::liveIds() const {
  Query q = query_;
  q.orderBy = listquery::pagingOrder(query_);
  QVector<qint64> ids;
  ids.reserve(count_);
  for (const Row& r : db_.rows(q.selectSql(QStringLiteral("[id]")), q.binds)) ids << r.at(0).toLongLong();
  return ids;
}

QVector<qint64> TrackListModel::heldIds() const {
  if (!kept_.isEmpty() && !keptLive_) return kept_;
  if (!read_) return liveIds();
  if (!keptLive_)
    if (std::optional<QVector<qint64>> ids = read_->ids()) return *ids;
  // Not the rows as they stand now: a track added since is not the user's.
  throw DbError(DbErrorKind::Other,
                QStringLiteral("De tracks die de lijst toont, konden niet gelezen worden. Vernieuw de lijst "
                               "(bijvoorbeeld door het type opnieuw te kiezen) en probeer opnieuw."));
}

PagedRows::Page TrackListModel::readRows(int first, int count) const {
  if (!kept_.isEmpty()) return keptRows(first, count);
  Query q = query_;
  q.orderBy = listquery::pagingOrder(query_);
  QString sql = q.selectSql(selectColumns()) + QStringLiteral(" LIMIT ? OFFSET ?");
  QVariantList binds = q.binds;
  binds << count << first;
  PagedRows::Page rows;
  rows.reserve(count);
  for (const Row& r : db_.rows(sql, binds)) {
    PagedRows::Values values(ColumnCount);
    for (int c = 0; c < ColumnCount && c < r.size(); ++c) values[c] = r.at(c);
    rows.append(std::move(values));
  }
  return rows;
}

QVariant TrackListModel::value(int row, int column) const {
  if (row < 0 || row >= count_ || column < 0 || column >= ColumnCount) return {};
  // Nothing there: the page could not be read, or the table changed since
  // the count (rows deleted elsewhere).
  const PagedRows::Values* values = rows_.row(row);
  return values ? (*values)[column] : QVariant();
}

PagedRows::Page TrackListModel::keptRows(int first, int count) const {
  // The rows by their ids, in their kept places; a row deleted meanwhile
  // stays an empty line until the next query.
  const QVector<qint64> ids = kept_.mid(first, count);
  QStringList marks;
  QVariantList binds;
  for (qint64 id : ids) {
    marks << QStringLiteral("?");
    binds << id;
  }
  QHash<qint64, PagedRows::Values> byId;
  if (!ids.isEmpty()) {
    const QString sql = QStringLiteral("SELECT %1 FROM [%2] WHERE [id] IN (%3)")
                            .arg(selectColumns(), query_.table, marks.join(QLatin1Char(',')));
    for (const Row& r : db_.rows(sql, binds)) {
      PagedRows::Values values(ColumnCount);
      for (int c = 0; c < ColumnCount && c < r.size(); ++c) values[c] = r.at(c);
      byId.insert(values[ColId].toLongLong(), std::move(values));
    }
  }
  PagedRows::Page rows;
  rows.reserve(ids.size());
  for (qint64 id : ids) rows.append(byId.value(id, PagedRows::Values(ColumnCount)));
  return rows;
}

void TrackListModel::keepPlacesBeforeMarking() {
  if (!kept_.isEmpty() || !listquery::readsMarks(query_)) return;
  // The rows as the query found them; pages read before may be newer. Where
  // their read was lost, the rows as they stand keep their places, but they
  // are not held as the query's.
  QVector<qint64> ids;
  try {
    ids = heldIds();
  } catch (const DbError&) {
    ids = liveIds();
    keptLive_ = true;
  }
  const int n = static_cast<int>(qMin<qint64>(ids.size(), std::numeric_limits<int>::max()));
  const bool sameCount = n == count_;
  if (!sameCount) beginResetModel();
  kept_ = std::move(ids);
  count_ = n;
  rows_.clear();
  if (!sameCount) endResetModel();
  else if (count_ > 0) emit dataChanged(index(0, 0), index(count_ - 1, ColumnCount - 1));
}

void TrackListModel::markAll(bool mark) {
  keepPlacesBeforeMarking();
  listquery::markAll(db_, query_, mark);
  rows_.setInHeldRows(ColMarker, yesNo(mark));
  if (count_ > 0) emit dataChanged(index(0, ColMarker), index(count_ - 1, ColMarker));
}

int TrackListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int TrackListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString TrackListModel::displayText(int column, const QVariant& v) const {
  if (v.isNull()) return {};
  switch (column) {
    case ColMood: {
      const QStringList moods = track::moodNames();
      const qint64 code = v.toLongLong();
      return code >= 0 && code < moods.size() ? moods[static_cast<int>(code)] : v.toString();
    }
    case ColStem: return voices_.value(v.toLongLong());
    case ColBPM: return QLocale().toString(v.toDouble(), 'g', 7);
    case ColImport: {
      const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
      return t.isValid() ? QLocale().toString(t, QLocale::ShortFormat) : v.toString();
    }
    default: return v.toString();
  }
}

QVariant TrackListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = index.column();
  if (col == ColMarker) {
    if (role == Qt::CheckStateRole) return value(index.row(), col).toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (role == Qt::DisplayRole) return displayText(col, value(index.row(), col));
  if (role == Qt::EditRole) return value(index.row(), col);
  if (role == Qt::TextAlignmentRole) {
    switch (col) {
      case ColJaartal: case ColLengteMin: case ColLengteSec: case ColScore: case ColBPM: case ColUren:
        return int(Qt::AlignRight | Qt::AlignVCenter);
      default: return {};
    }
  }
  return {};
}

bool TrackListModel::setData(const QModelIndex& index, const QVariant& v, int role) {
  if (!index.isValid() || index.column() != ColMarker || role != Qt::CheckStateRole) return false;
  const bool mark = v.toInt() == Qt::Checked;
  const int row = index.row();
  const qint32 id = idAt(row);
  if (id == 0) return false;
  if (beforeWriting_ && !guarded(beforeWriting_)) return false;
  keepPlacesBeforeMarking();
  // Only this column is written: the playout program keeps counters in the same row.
  const bool written = guarded([&] {
    db_.update(QStringLiteral("Audio"), QStringLiteral("id"), id, Row{{QStringLiteral("Marker"), yesNo(mark)}});
  });
  if (!written) return false;
  if (PagedRows::Values* r = rows_.heldRow(row)) (*r)[ColMarker] = yesNo(mark);
  emit dataChanged(this->index(row, ColMarker), this->index(row, ColMarker), {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TrackListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == ColMarker) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TrackListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole) return caption(section);
  return QAbstractTableModel::headerData(section, o, role);
}
