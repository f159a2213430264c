#include "platform/JetTable.h"

#include "platform/JetReply.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <optional>

JetError::JetError(JetErrorKind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

namespace {

// How long the reader may stay silent before its file counts as damaged (a
// damaged page chain can make libmdb loop).
constexpr int kSilenceMs = 30000;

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
    }
    throw JetError(kind, text.arg(file));
  }

  // The reader's output as it comes; nothing more once it has ended or has
  // been silent too long (a loop in a damaged file).
  bool more(QByteArray& into) {
    QByteArray got = process.readAllStandardOutput();
    if (got.isEmpty() && process.state() != QProcess::NotRunning) {
      process.waitForReadyRead(kSilenceMs);
      got = process.readAllStandardOutput();
    }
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
  return QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel-catread");
}

JetTable::JetTable(const QString& file, const QString& table, const QStringList& columns)
    : d_(std::make_unique<Impl>()) {
  d_->file = file;
  const QFileInfo info(file);
  if (!info.isFile()) d_->fail(JetErrorKind::NotJet);
  d_->process.setStandardErrorFile(QProcess::nullDevice());
  d_->process.setProcessEnvironment(readerEnvironment());
  d_->process.setProgram(readerProgram());
  d_->process.setArguments(QStringList{info.absoluteFilePath(), table} + columns);
  d_->process.start(QIODevice::ReadOnly);
  if (!d_->process.waitForStarted(kSilenceMs))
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
  const bool got = d_->guarded([&] { return d_->reply->next(row); });
  if (!got) d_->process.waitForFinished(kSilenceMs);
  return got;
}
