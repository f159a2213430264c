#include "tracklist/TrackListModel.h"

#include "data/ListQueries.h"
#include "data/TrackRules.h"
#include "widgets/ErrorReport.h"
#include "core/Quietly.h"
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

}  // namespace

TrackListModel::TrackListModel(QObject* parent)
    : QAbstractTableModel(parent),
      rows_(kPageSize, kMaxPages, [this](int first, int count) { return readRows(first, count); },
            [this](const QString& message) { reportErrorLater(this, message); }) {
  rows_.readAgainByKeys(kHeldId, [this](const QVector<qint64>& ids) { return rowsOf(ids); });
}

QString TrackListModel::selectColumns() {
  QStringList cols;
  for (const ColumnDef& c : kColumns) cols << QStringLiteral("[%1]").arg(QString::fromLatin1(c.column));
  return cols.join(QLatin1Char(','));
}

QString TrackListModel::columnName(int column) {
  return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumns[column].column) : QString();
}

QString TrackListModel::caption(int column) {
  return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumns[column].caption) : QString();
}

int TrackListModel::widthTwips(int column) {
  return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}

void TrackListModel::setQuery(const Query& q, int firstRow) {
  // Count first: a query the database refuses leaves the grid as it was.
  Counted counted;
  if (db_.isOpen()) counted = countHolding(q, firstRow);
  beginResetModel();
  query_ = q;
  kept_.clear();
  keptLive_ = false;
  count_ = static_cast<int>(qMin<qint64>(counted.rows, std::numeric_limits<int>::max()));
  rows_.reset();
  rows_.put(counted.pageNo, std::move(counted.page));
  ids_.reset();
  countedState_ = counted.state;
  pagesState_ = counted.state;
  if (pagesState_.isEmpty() && db_.isOpen()) quietly([&] { pagesState_ = QueryCounts::stateOf(db_); });
  const std::shared_ptr<ListSnapshot> snapshot = snapshot_.lock();
  if (ListSnapshot::endBegun()) {
    // The program ends: no run can start any more, and the rows are read
    // as they stand.
    read_.reset();
  } else {
    // A reader that could not hold the file as counted, or none at all
    // (it could not be made): the ids are lost, and the tools refuse.
    read_ = snapshot && counted.held ? snapshot->read(q, listquery::pagingOrder(q)) : nullptr;
    if (!read_) read_ = ListSnapshot::lostRead();
  }
  endResetModel();
}

TrackListModel::Counted TrackListModel::countHolding(const Query& q, int firstRow) {
  Counted counted;
  const std::shared_ptr<ListSnapshot> snapshot = snapshot_.lock();
  if (!snapshot || ListSnapshot::endBegun()) {
    counted.rows = counts_->count(db_, q);
    return counted;
  }
  // A count refused before the hold leaves the reader, and the read of the
  // rows still shown, as they are.
  bool holding = false;
  try {
    // Nothing committed between the count and the hold: the file held is
    // the one counted, and the first page read between them is of it too.
    // Else, rarely, once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const QString before = QueryCounts::stateOf(db_);
      counted.rows = counts_->count(db_, q);
      PagedRows::Page page;
      int pageNo = -1;
      if (counted.rows > 0) {
        const qint64 last = counted.rows - 1;
        pageNo = static_cast<int>(qBound<qint64>(qint64(0), qint64(firstRow), last) / kPageSize);
        // A page that cannot be read now is read, and told, when the grid asks for it.
        if (!quietly([&] { page = liveRows(q, pageNo * kPageSize, kPageSize); })) pageNo = -1;
      }
      if (!snapshot->hold()) return counted;
      holding = true;
      if (!db_.inTransaction() && QueryCounts::stateOf(db_) == before) {
        counted.held = true;
        counted.state = before;
        counted.pageNo = pageNo;
        counted.page = std::move(page);
        return counted;
      }
    }
    // Counted in the file held itself; the pages wait for the ids.
    counted.rows = snapshot->count(q);
    counted.held = true;
    return counted;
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

const std::optional<QVector<qint64>>& TrackListModel::idsRead() const {
  if (!ids_) ids_ = read_->ids();
  return *ids_;
}

QVector<qint64> TrackListModel::heldIds() const {
  if (!kept_.isEmpty() && !keptLive_) return kept_;
  if (!read_) {
    // The program ends: no run can start any more.
    if (ListSnapshot::endBegun()) return liveIds();
  } else if (!keptLive_) {
    if (const std::optional<QVector<qint64>>& ids = idsRead()) return *ids;
  }
  // Not the rows as they stand now: a track added since is not the user's.
  throw DbError(DbErrorKind::Other,
                QStringLiteral("De tracks die de lijst toont, konden niet gelezen worden. Vernieuw de lijst "
                               "(bijvoorbeeld door het type opnieuw te kiezen) en probeer opnieuw."));
}

PagedRows::Page TrackListModel::readRows(int first, int count) const {
  if (!kept_.isEmpty()) return rowsOf(kept_.mid(first, count));
  if (read_) {
    if (!read_->settled()) {
      // Before the ids are read: the query's own page, as long as the file
      // is the one counted, before and after the read.
      if (!countedState_.isEmpty() && QueryCounts::stateOf(db_) == countedState_) {
        PagedRows::Page page = liveRows(query_, first, count);
        if (QueryCounts::stateOf(db_) == countedState_) return page;
      }
      // Changed since: the rows at this place as the reader holds the file,
      // without waiting for the ids of all the others.
      if (const std::shared_ptr<ListSnapshot> snapshot = snapshot_.lock())
        if (const auto ids = snapshot->idsInHeldState(*read_, query_, listquery::pagingOrder(query_), first, count))
          return rowsOf(*ids);
    }
    if (const std::optional<QVector<qint64>>& ids = idsRead()) return rowsOf(ids->mid(first, count));
    // Lost: the grid shows the rows as they stand, which no tool walks.
  }
  return liveRows(query_, first, count);
}

PagedRows::Page TrackListModel::liveRows(const Query& query, int first, int count) const {
  Query q = query;
  q.orderBy = listquery::pagingOrder(query);
  QString sql = q.selectSql(selectColumns()) + QStringLiteral(" LIMIT ? OFFSET ?");
  QVariantList binds = q.binds;
  binds << count << first;
  PagedRows::Page rows;
  rows.reserve(count);
  for (const Row& r : db_.rows(sql, binds)) {
    PagedRows::Values values(ColumnCount + 1);
    for (int c = 0; c < ColumnCount && c < r.size(); ++c) values[c] = r.at(c);
    values[kHeldId] = values[ColId];
    rows.append(std::move(values));
  }
  return rows;
}

void TrackListModel::lookForChanges() const {
  if (lookedThisTurn_ || !db_.isOpen()) return;
  lookedThisTurn_ = true;
  auto* self = const_cast<TrackListModel*>(this);
  QMetaObject::invokeMethod(self, [self] { self->lookedThisTurn_ = false; }, Qt::QueuedConnection);
  QString now;
  if (!quietly([&] { now = QueryCounts::stateOf(db_); })) return;
  if (now == pagesState_) return;
  // Read before: a deleted track is an empty line now, a changed one shows its new values.
  rows_.outdate();
  pagesState_ = now;
}

QVariant TrackListModel::value(int row, int column) const {
  if (row < 0 || row >= count_ || column < 0 || column >= ColumnCount) return {};
  lookForChanges();
  // Nothing there: the page could not be read, or the table changed since
  // the count (rows deleted elsewhere).
  const PagedRows::Values* values = rows_.row(row);
  return values ? (*values)[column] : QVariant();
}

PagedRows::Page TrackListModel::rowsOf(const QVector<qint64>& ids) const {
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
      PagedRows::Values values(ColumnCount + 1);
      for (int c = 0; c < ColumnCount && c < r.size(); ++c) values[c] = r.at(c);
      byId.insert(values[ColId].toLongLong(), std::move(values));
    }
  }
  PagedRows::Page rows;
  rows.reserve(ids.size());
  for (qint64 id : ids) {
    PagedRows::Values values = byId.value(id, PagedRows::Values(ColumnCount + 1));
    values[kHeldId] = id;
    rows.append(std::move(values));
  }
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
  // Where the list lost its rows, nothing is written: not the rows as they stand now.
  const QVector<qint64> ids = heldIds();
  keepPlacesBeforeMarking();
  // However the walk ends, the rows show the marks as they are stored now.
  struct ShownAfter {
    TrackListModel& m;
    ~ShownAfter() {
      m.rows_.outdate();
      if (m.count_ > 0) emit m.dataChanged(m.index(0, ColMarker), m.index(m.count_ - 1, ColMarker));
    }
  } shownAfter{*this};
  listquery::markTracks(db_, ids, mark);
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
