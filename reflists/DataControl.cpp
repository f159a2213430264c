#include "reflists/DataControl.h"

#include "core/OwnConnections.h"

#include <QRegularExpression>

namespace {

const QString kId = QStringLiteral("id");

// A box shows NULL as an empty text: typing nothing over it is no change.
bool sameValue(const QVariant& stored, const QVariant& typed) {
  const bool storedEmpty = !stored.isValid() || stored.isNull() || stored.toString().isEmpty();
  const bool typedEmpty = !typed.isValid() || typed.isNull() || typed.toString().isEmpty();
  if (storedEmpty || typedEmpty) return storedEmpty == typedEmpty && stored.isNull() == typed.isNull();
  return stored.toString() == typed.toString();
}

// The value of a column default as the table declares it ("0", "'x'", NULL).
QVariant defaultValue(const QVariant& declared) {
  if (declared.isNull()) return {};
  const QString text = declared.toString().trimmed();
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  static const QRegularExpression real(QStringLiteral("^[+-]?[0-9]*\\.[0-9]+$"));
  if (integer.match(text).hasMatch()) return text.toLongLong();
  if (real.match(text).hasMatch()) return text.toDouble();
  if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
    return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  return {};  // NULL or an expression: the database gives it when the row is stored
}

// The connection for a write: one that could only read is opened again
// first, taking over the side files another program left (the other
// windows let go of theirs meanwhile); where it still cannot write, the
// refusal of the moment is thrown and nothing moves.
const Database& forWriting(const Database& db) {
  ownconnections::forWriting(db);
  return db;
}

}  // namespace

DataControl::DataControl(Database db, Query query, QObject* parent)
    : QObject(parent), db_(std::move(db)), query_(std::move(query)), cursor_(db_, query_) {}

void DataControl::setConversion(const QString& column, Conversion convert) {
  conversions_.insert(column.toLower(), std::move(convert));
}

void DataControl::setRequired(const QString& column, const QString& message) {
  required_ = column;
  requiredMessage_ = message;
}

void DataControl::checkRequired() const {
  if (required_.isEmpty()) return;
  // A row already stored keeps a name it has; only what is typed now is judged.
  if (!adding_ && !edits_.contains(required_)) return;
  const QVariant name = value(required_);
  if (name.isNull() || name.toString().trimmed().isEmpty()) throw InputError(requiredMessage_);
}

std::optional<qint64> DataControl::currentId() const {
  if (!current_) return std::nullopt;
  return current_->integer(kId);
}

QVariant DataControl::defaultOf(const QString& column) const {
  if (!defaultsRead_) {
    auto* self = const_cast<DataControl*>(this);
    self->defaultsRead_ = true;
    for (const Row& r : db_.rows(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?)"), {query_.table}))
      self->defaults_.set(r.text(QStringLiteral("name")), defaultValue(r.value(QStringLiteral("dflt_value"))));
  }
  return defaults_.value(column);
}

QVariant DataControl::value(const QString& column) const {
  if (edits_.contains(column)) return edits_.value(column);
  if (adding_) return defaultOf(column);
  return current_ ? current_->value(column) : QVariant();
}

void DataControl::edit(const QString& column, const QVariant& typed) {
  if (!hasRow()) return;
  const QVariant stored = adding_ ? defaultOf(column) : current_->value(column);
  if (sameValue(stored, typed))
    edits_.remove(column);
  else
    edits_.set(column, typed);
}

Row DataControl::convertedEdits() const {
  Row out;
  for (int i = 0; i < edits_.size(); ++i) {
    const QString& column = edits_.columns()[i];
    const auto convert = conversions_.find(column.toLower());
    out.set(column, convert == conversions_.end() ? edits_.at(i) : (*convert)(edits_.at(i)));
  }
  return out;
}

void DataControl::showRow(const std::optional<Row>& row) {
  current_ = row;
  adding_ = false;
  edits_ = Row();
  emit changed();
}

void DataControl::writeBack() {
  if (adding_) {
    if (edits_.isEmpty()) {
      adding_ = false;  // an untouched new row is dropped
      return;
    }
    checkRequired();
    const qint64 id = forWriting(db_).insert(query_.table, convertedEdits());
    adding_ = false;
    edits_ = Row();
    current_ = db_.first(Query{query_.table, QStringLiteral("id = ?"), {id}, {}});
    if (current_) cursor_.setCurrent(*current_);
    return;
  }
  if (!current_ || edits_.isEmpty()) return;
  checkRequired();
  const qint64 id = current_->integer(kId);
  forWriting(db_).update(query_.table, kId, id, convertedEdits());
  edits_ = Row();
  // The stored values are shown; a step from here starts at the row's old place.
  if (auto stored = db_.first(Query{query_.table, QStringLiteral("id = ?"), {id}, {}})) current_ = stored;
}

void DataControl::discard() {
  adding_ = false;
  edits_ = Row();
  emit changed();
}

void DataControl::step(bool forward) {
  const bool wasAdding = adding_;
  const std::optional<Row> before = adding_ ? beforeAdding_ : current_;
  const bool rewriting = !adding_ && current_ && !edits_.isEmpty();
  writeBack();  // a refusal throws: nothing has moved
  // Where a step that finds no row leaves the control: on the row it was on.
  const std::optional<Row> stay = current_ ? current_ : before;
  if (!stay) {
    // Past the end, an empty list, or a new row begun there and dropped:
    // back from the end is the last row, on from it stays past the end.
    if (!forward) showRow(cursor_.last());
    else if (wasAdding) showRow(std::nullopt);
    return;
  }
  std::optional<Row> row;
  if (rewriting) {
    // A row just changed keeps, for this step, the place the user saw it in:
    // the walk goes on from there among the other rows.
    Query others = query_;
    others.andWhere(QStringLiteral("id <> ?"), {before->integer(kId)});
    RowCursor from(db_, others);
    from.setCurrent(*before);
    row = forward ? from.next() : from.previous();
  } else {
    row = forward ? cursor_.next() : cursor_.previous();
  }
  cursor_.setCurrent(row ? *row : *stay);
  showRow(row ? row : stay);
}

void DataControl::first() {
  writeBack();
  showRow(cursor_.first());
}

void DataControl::last() {
  writeBack();
  showRow(cursor_.last());
}

void DataControl::next() { step(true); }

void DataControl::previous() { step(false); }

void DataControl::nextOrPastEnd() {
  writeBack();
  if (!current_) return;
  showRow(cursor_.next());
}

bool DataControl::find(qint64 id) {
  writeBack();
  cursor_.first();
  if (auto row = cursor_.find(id)) {
    showRow(row);
    return true;
  }
  showRow(cursor_.first());
  return false;
}

void DataControl::refresh() { first(); }

void DataControl::addNew() {
  writeBack();
  beforeAdding_ = current_;
  current_.reset();
  adding_ = true;
  edits_ = Row();
  emit changed();
}

bool DataControl::update() {
  if (adding_) {
    checkRequired();
    const qint64 id = forWriting(db_).insert(query_.table, convertedEdits());
    const auto stored = db_.first(Query{query_.table, QStringLiteral("id = ?"), {id}, {}});
    if (stored) cursor_.setCurrent(*stored);
    showRow(stored);
    return true;
  }
  if (!current_ || edits_.isEmpty()) return false;
  writeBack();
  cursor_.setCurrent(*current_);
  showRow(current_);
  return true;
}

void DataControl::remove() {
  if (!current_)
    throw DbError(DbErrorKind::Other, QStringLiteral("Er is geen huidig item om te verwijderen."));
  forWriting(db_).remove(query_.table, kId, current_->integer(kId));
  showRow(std::nullopt);
}
