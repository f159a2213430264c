#pragma once
// The grid's rows: a window onto the list's query that fetches pages of rows
// as the grid asks for them, so that only a few pages are ever held, however
// large the track table; a page that cannot be read is reported. The row
// count comes from one COUNT query, or from memory while the file has not
// changed since the same query was counted. The ids of the rows as the
// refresh found them are read beside it, in the background (ListSnapshot),
// and they are the list's rows: the grid shows them in their places, and
// the batch, the tag export and the print copy walk them. A track another
// station adds after the refresh is not shown, one it deletes stays an empty
// line, one it changes shows its new values in its place. Until the ids are
// read, a page is read with the query itself while the file is still as it
// was counted (the same rows in the same places, at the same cost as ever);
// once another station has committed, the ids of the page's rows are read in
// the state the reader holds (the query at that place), and their rows as
// they are now. A page held from before another station's commit (or a write
// of the list's own) is read again by the ids of its rows when the grid next
// asks for it: one look at the file's state per turn of the event loop tells.
#include "data/PagedRows.h"
#include "core/Database.h"
#include "core/Query.h"
#include "data/ListSnapshot.h"
#include "tracklist/QueryCounts.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>
#include <functional>
#include <memory>

class TrackListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The grid's columns, in their fixed order; other windows read them by number.
  enum Column {
    ColId, ColMarker, ColArtiest, ColTitel, ColJaartal, ColLengteMin, ColLengteSec, ColTaal,
    ColTempo, ColGenre, ColMood, ColScore, ColStem, ColBPM, ColUren, ColImport, ColType, ColPath,
    ColumnCount
  };
  // A page holds a screen of rows (the first screen costs one page), and the
  // pages held make up a thousand rows.
  static constexpr int kPageSize = 64;
  static constexpr int kMaxPages = 16;
  // Past the columns, each row held carries the id it holds its place by
  // (also once its track is gone and the row shows empty).
  static constexpr int kHeldId = ColumnCount;

  explicit TrackListModel(QObject* parent = nullptr);

  // counts: the row counts kept with the connection (none: counted afresh);
  // snapshot: the reader of the refresh's ids (none: their read is lost, and
  // the tools that walk them refuse).
  void setDatabase(const Database& db, std::shared_ptr<QueryCounts> counts = nullptr,
                   std::shared_ptr<ListSnapshot> snapshot = nullptr) {
    db_ = db;
    counts_ = counts ? std::move(counts) : std::make_shared<QueryCounts>();
    snapshot_ = std::move(snapshot);
    read_.reset();
    ids_.reset();
    countedState_.clear();
    pagesState_.clear();
    keptLive_ = false;
  }
  // The reader of the refresh's ids, anew: the one it had went (it goes
  // while a take-over of the file's side files has the connections let go,
  // once it has read the ids asked of it: the rows' ids stay).
  bool hasSnapshot() const { return !snapshot_.expired(); }
  void setSnapshot(std::shared_ptr<ListSnapshot> snapshot) { snapshot_ = std::move(snapshot); }
  // Runs before the model writes a mark: the list may give it another
  // connection then (setDatabase).
  void setBeforeWriting(std::function<void()> hook) { beforeWriting_ = std::move(hook); }
  // Voice names by Stemmen.id, for the voice column.
  void setVoices(QHash<qint64, QString> voices) { voices_ = std::move(voices); }

  // Runs a new query (one COUNT at most; the rows come as the grid asks for
  // them). firstRow: the row the grid shows first afterwards, whose page is
  // read with the count.
  void setQuery(const Query& q, int firstRow = 0);
  // Runs the same query again.
  void refresh(int firstRow = 0) { setQuery(query_, firstRow); }
  const Query& query() const { return query_; }

  // A column's stored value by row and column number (id, path, codes).
  QVariant value(int row, int column) const;
  qint32 idAt(int row) const { return value(row, ColId).toInt(); }

  // Writes the mark on every row the list holds (heldIds(): not a track
  // added since the refresh, and a track changed since so that the query no
  // longer finds it too), in the list's order; the rows keep their places
  // until the next query. Throws DbError where the ids were lost (nothing is
  // written then) or a row was refused (the rows before it keep their mark).
  void markAll(bool mark);

  // The rows in their places while the list keeps an order of its own (a mark
  // was written while the query reads the marks); empty while the rows follow
  // the query.
  const QVector<qint64>& shownOrder() const { return kept_; }

  // The ids of the rows the list holds, in its order: as its last query
  // found them (waits for their read), or in their kept places. A row
  // deleted since stays among them. Throws DbError, with the message to
  // give, where their read failed or was lost, or no reader was there to
  // read them: never the rows as they stand now. Only once the program's
  // end has begun, when no run can start, are they read as they stand.
  QVector<qint64> heldIds() const;

  // The columns a page reads, for the benchmark of the paging.
  static QString selectColumns();

  // Pages held at this moment (for the memory measurement).
  int pagesHeld() const { return rows_.pagesHeld(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

  static QString columnName(int column);     // track column bound to a grid column
  static QString caption(int column);        // header text
  static int widthTwips(int column);         // designed width

 private:
  PagedRows::Page readRows(int first, int count) const;
  // A page read with the query itself (LIMIT and OFFSET): the rows as they stand.
  PagedRows::Page liveRows(const Query& q, int first, int count) const;
  // The rows of these ids, in this order; a row deleted meanwhile is an empty line.
  PagedRows::Page rowsOf(const QVector<qint64>& ids) const;
  // The ids of the refresh once read; none when they are lost.
  const std::optional<QVector<qint64>>& idsRead() const;
  QString displayText(int column, const QVariant& v) const;
  // Once per turn of the event loop: where the file changed since the pages
  // held were read, they are read again by their ids as they are asked for.
  void lookForChanges() const;
  // Before a mark is written: when the query's rows or order depend on the
  // marks, the rows keep the places they have now until the next query.
  void keepPlacesBeforeMarking();
  // A query's rows as counted: held (the file held as counted for the read
  // of their ids), with the state of the file then and the page at the
  // grid's first row read in that same state.
  struct Counted {
    qint64 rows = 0;
    bool held = false;
    QString state;
    int pageNo = -1;
    PagedRows::Page page;
  };
  Counted countHolding(const Query& q, int firstRow);
  // The ids of the query's rows as they stand now.
  QVector<qint64> liveIds() const;

  Database db_;
  std::shared_ptr<QueryCounts> counts_ = std::make_shared<QueryCounts>();
  Query query_;
  int count_ = 0;
  QHash<qint64, QString> voices_;
  QVector<qint64> kept_;  // ids in their places; empty: the rows follow the query
  // Owned with the list's connection, which goes with the application, once
  // the program's end has begun.
  std::weak_ptr<ListSnapshot> snapshot_;
  std::function<void()> beforeWriting_;
  // The read of the query's ids, which outlives its reader; none: no query
  // ran yet, or the program's end has begun (the ids are read live then).
  std::shared_ptr<ListSnapshot::Read> read_;
  mutable std::optional<std::optional<QVector<qint64>>> ids_;  // read_'s answer, once had
  // The state of the file as the rows were counted (QueryCounts::stateOf);
  // empty where it is not known: a page then waits for the ids.
  QString countedState_;
  // The file's state the pages held were read in, and whether it was looked
  // at in this turn of the event loop.
  mutable QString pagesState_;
  mutable bool lookedThisTurn_ = false;
  // The kept places came from the rows as they stood, the read's ids being
  // lost: they are not the rows the query found.
  bool keptLive_ = false;
  PagedRows rows_;
};
