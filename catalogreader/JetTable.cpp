#include "catalogreader/JetTable.h"

#include "catalogreader/JetReply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <optional>

namespace {

// How long the reader may stay silent before its file counts as damaged (a
// damaged page chain can make libmdb loop).
constexpr int kSilenceMs = 30000;
// How often a wait for the reader hands over to the caller's hook.
constexpr int kSliceMs = 25;

struct Reader {
  QString program;
  int silenceMs = 0;
};

Reader& readerForTests() {
  static Reader r;
  return r;
}

// The caller's environment without libmdb's own settings, which would change
// how the catalogue's text decodes or how its file is found.
QProcessEnvironment readerEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name : env.keys())
    if (name.startsWith(QLatin1String("MDB"))) env.remove(name);
  return env;
}

}  // namespace

struct JetTable::Impl {
  QString file;
  QProcess process;
  Waiting waiting;
  std::optional<JetReply> reply;

  [[noreturn]] void fail(JetErrorKind kind) {
    process.kill();
    process.waitForFinished(1000);
    QString text;
    switch (kind) {
      case JetErrorKind::NotJet: text = QStringLiteral("%1 is geen Access-database."); break;
      case JetErrorKind::Damaged: text = QStringLiteral("%1 is beschadigd."); break;
      case JetErrorKind::MissingTable: text = QStringLiteral("%1 mist de tabel van de catalogus."); break;
      case JetErrorKind::MissingColumn: text = QStringLiteral("%1 mist een kolom van de catalogus."); break;
      case JetErrorKind::GivenUp: text = QStringLiteral("Het lezen van %1 is gestopt."); break;
    }
    throw JetError(kind, text.arg(file));
  }

  // Waits in slices until `ready` holds or the reader has been silent for
  // the limit; the caller's hook runs between the slices.
  template <typename Ready, typename Slice>
  void await(Ready ready, Slice slice) {
    const qint64 limit = silenceLimitMs();
    QElapsedTimer silent;
    silent.start();
    while (!ready() && silent.elapsed() < limit) {
      slice(static_cast<int>(qMin<qint64>(kSliceMs, limit - silent.elapsed())));
      if (!ready() && waiting && !waiting()) throw JetError(JetErrorKind::GivenUp, QString());
    }
  }

  // The reader's output as it comes; nothing more once it has ended or has
  // been silent too long (a loop in a damaged file).
  bool more(QByteArray& into) {
    QByteArray got = process.readAllStandardOutput();
    await([&] { return !got.isEmpty() || process.state() == QProcess::NotRunning; },
          [&](int ms) {
            process.waitForReadyRead(ms);
            got += process.readAllStandardOutput();
          });
    into += got;
    return !got.isEmpty();
  }

  // Runs a step of the reply; a failure becomes the error of this file.
  template <typename Step>
  auto guarded(Step step) {
    try {
      return step();
    } catch (const JetError& e) {
      fail(e.kind());
    }
  }
};

QString JetTable::readerProgram() {
  if (!readerForTests().program.isEmpty()) return readerForTests().program;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel-catread");
}

int JetTable::silenceLimitMs() { return readerForTests().silenceMs > 0 ? readerForTests().silenceMs : kSilenceMs; }

void JetTable::setReaderForTests(const QString& program, int silenceLimitMs) {
  readerForTests() = Reader{program, silenceLimitMs};
}

JetTable::JetTable(const QString& file, const QString& table, const QStringList& columns, Waiting whileWaiting)
    : d_(std::make_unique<Impl>()) {
  d_->file = file;
  d_->waiting = std::move(whileWaiting);
  const QFileInfo info(file);
  if (!info.isFile()) d_->fail(JetErrorKind::NotJet);
  d_->process.setStandardErrorFile(QProcess::nullDevice());
  d_->process.setProcessEnvironment(readerEnvironment());
  d_->process.setProgram(readerProgram());
  d_->process.setArguments(QStringList{info.absoluteFilePath(), table} + columns);
  d_->process.start(QIODevice::ReadOnly);
  if (!d_->process.waitForStarted(silenceLimitMs()))
    throw JetError(JetErrorKind::NotJet,
                   QStringLiteral("Het programma %1 kan niet gestart worden.").arg(readerProgram()));
  Impl* d = d_.get();
  d_->reply.emplace([d](QByteArray& into) { return d->more(into); }, columns);
  d_->guarded([d] { d->reply->start(); });
}

JetTable::~JetTable() {
  if (d_->process.state() != QProcess::NotRunning) {
    d_->process.kill();
    d_->process.waitForFinished(1000);
  }
}

qint32 JetTable::count() const { return d_->reply->count(); }

bool JetTable::next(Row& row) {
  const bool got = d_->guarded([&] {
    if (d_->reply->next(row)) return true;
    // The reader ends after its last row.
    Impl* d = d_.get();
    d->await([d] { return d->process.state() == QProcess::NotRunning; },
             [d](int ms) { d->process.waitForFinished(ms); });
    return false;
  });
  return got;
}
