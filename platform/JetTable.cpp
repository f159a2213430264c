#include "platform/JetTable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

JetError::JetError(JetErrorKind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

namespace {

// How long the reader may stay silent before its file counts as damaged (a
// damaged page chain can make libmdb loop).
constexpr int kSilenceMs = 30000;

// Jet column types (libmdb's numbers).
enum JetType {
  Bool = 0x01, Byte = 0x02, Int = 0x03, LongInt = 0x04, Money = 0x05, Float = 0x06, Double = 0x07,
  DateTime = 0x08, Text = 0x0a, Memo = 0x0c, Numeric = 0x10,
};

QVariant typed(int type, const QByteArray& bytes) {
  if (bytes.isEmpty()) return QVariant();
  switch (type) {
    case Bool: return bytes == "0" ? 0 : -1;
    case Byte:
    case Int:
    case LongInt: {
      bool ok = false;
      const qlonglong v = bytes.toLongLong(&ok);
      if (ok) return v;
      break;
    }
    case Money:
    case Float:
    case Double:
    case Numeric: {
      QByteArray b = bytes;
      b.replace(',', '.');
      bool ok = false;
      const double v = b.toDouble(&ok);
      if (ok) return v;
      break;
    }
    default: break;
  }
  return QString::fromUtf8(bytes);
}

}  // namespace

struct JetTable::Impl {
  QString file;
  QProcess process;
  QByteArray buffer;
  qsizetype pos = 0;  // first unread byte of buffer
  QStringList names;
  QVector<int> types;
  qint32 count = 0;
  qint32 delivered = 0;
  bool ended = false;

  [[noreturn]] void fail(JetErrorKind kind) {
    process.kill();
    process.waitForFinished(1000);
    QString text;
    switch (kind) {
      case JetErrorKind::NotJet: text = QStringLiteral("%1 is geen Access-database."); break;
      case JetErrorKind::Damaged: text = QStringLiteral("%1 is beschadigd."); break;
      case JetErrorKind::MissingTable: text = QStringLiteral("%1 mist de tabel van de catalogus."); break;
      case JetErrorKind::MissingColumn: text = QStringLiteral("%1 mist een kolom van de catalogus."); break;
    }
    throw JetError(kind, text.arg(file));
  }

  // Makes n unread bytes available, waiting for the reader.
  void need(qsizetype n) {
    while (buffer.size() - pos < n) {
      if (pos > 0 && pos >= buffer.size() / 2) {  // drop what was read before growing
        buffer.remove(0, pos);
        pos = 0;
      }
      buffer += process.readAllStandardOutput();
      if (buffer.size() - pos >= n) break;
      if (process.state() == QProcess::NotRunning) fail(JetErrorKind::Damaged);  // crashed or cut short
      if (!process.waitForReadyRead(kSilenceMs) && process.state() != QProcess::NotRunning)
        fail(JetErrorKind::Damaged);  // silent too long: a loop in a damaged file
    }
  }
  char takeByte() {
    need(1);
    return buffer.at(pos++);
  }
  qint32 takeInt() {
    need(4);
    const qint32 v = qFromLittleEndian<qint32>(buffer.constData() + pos);
    pos += 4;
    return v;
  }
  QByteArray takeBytes(qint32 n) {
    need(n);
    QByteArray b = buffer.mid(pos, n);
    pos += n;
    return b;
  }
  // A refusal: 'X' and its reason up to the line end.
  [[noreturn]] void refused() {
    process.waitForFinished(kSilenceMs);
    buffer += process.readAllStandardOutput();
    const QByteArray rest = buffer.mid(pos);
    const QByteArray why = rest.left(rest.indexOf('\n'));
    if (why.startsWith("no-table")) fail(JetErrorKind::MissingTable);
    if (why.startsWith("no-column")) fail(JetErrorKind::MissingColumn);
    if (why.startsWith("not-jet")) fail(JetErrorKind::NotJet);
    fail(JetErrorKind::Damaged);
  }
};

QString JetTable::readerProgram() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel-catread");
}

JetTable::JetTable(const QString& file, const QString& table, const QStringList& columns)
    : d_(std::make_unique<Impl>()) {
  d_->file = file;
  d_->names = columns;
  const QFileInfo info(file);
  if (!info.isFile()) d_->fail(JetErrorKind::NotJet);
  d_->process.setStandardErrorFile(QProcess::nullDevice());
  d_->process.setProgram(readerProgram());
  d_->process.setArguments(QStringList{info.absoluteFilePath(), table} + columns);
  d_->process.start(QIODevice::ReadOnly);
  if (!d_->process.waitForStarted(kSilenceMs))
    throw JetError(JetErrorKind::NotJet,
                   QStringLiteral("Het programma %1 kan niet gestart worden.").arg(readerProgram()));

  char c = d_->takeByte();
  if (c == 'X') d_->refused();
  if (c != 'H' || d_->takeInt() != columns.size()) d_->fail(JetErrorKind::Damaged);
  for (int i = 0; i < columns.size(); ++i) d_->types << d_->takeInt();
  c = d_->takeByte();
  if (c != 'C') d_->fail(JetErrorKind::Damaged);
  d_->count = d_->takeInt();
  if (d_->count < 0) d_->fail(JetErrorKind::Damaged);
}

JetTable::~JetTable() {
  if (d_->process.state() != QProcess::NotRunning) {
    d_->process.kill();
    d_->process.waitForFinished(1000);
  }
}

qint32 JetTable::count() const { return d_->count; }

bool JetTable::next(Row& row) {
  if (d_->ended) return false;
  const char c = d_->takeByte();
  if (c == 'E') {
    d_->ended = true;
    if (d_->delivered != d_->count) d_->fail(JetErrorKind::Damaged);
    d_->process.waitForFinished(kSilenceMs);
    return false;
  }
  if (c != 'R' || d_->delivered >= d_->count) d_->fail(JetErrorKind::Damaged);
  Row r;
  for (int i = 0; i < d_->names.size(); ++i) {
    const qint32 n = d_->takeInt();
    if (n < 0 || n > (1 << 20)) d_->fail(JetErrorKind::Damaged);
    r.set(d_->names[i], typed(d_->types[i], d_->takeBytes(n)));
  }
  ++d_->delivered;
  row = std::move(r);
  return true;
}
