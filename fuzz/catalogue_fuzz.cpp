// The catalogue reader: a (damaged) Jet file read by the reader's own code on
// libmdb, in this process, and its stream read back into rows as the program
// does. The table and columns are those of the old catalogue format, or of
// the new one when the file has no table of the old.
#include "FuzzSupport.h"
#include "data/CatalogueColumns.h"
#include "catalogreader/JetReply.h"
#include "catalogreader/CatalogueRead.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

struct Reading {
  bool read = false;  // the reader got to the end of the table
  QByteArray stream;
};

Reading readWithLibmdb(const QString& file, catalogue::Format format) {
  std::vector<std::string> columns;
  for (const QString& c : catalogue::catalogueColumns(format)) columns.push_back(c.toStdString());
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  fuzz::require(out != nullptr, "memory stream");
  Reading r;
  r.read = catread::readTable(QFile::encodeName(file).constData(),
                              catalogue::catalogueTable(format).toUtf8().constData(), columns, out);
  std::fclose(out);
  r.stream = QByteArray(buffer, static_cast<qsizetype>(length));
  std::free(buffer);
  return r;
}

// Reads the stream as the program reads the reader's output; the kind of
// error when it refuses.
std::optional<JetErrorKind> readBack(const QByteArray& stream, catalogue::Format format) {
  bool given = false;
  JetReply reply(
      [&](QByteArray& into) {
        if (given) return false;
        given = true;
        into += stream;
        return true;
      },
      catalogue::catalogueColumns(format));
  try {
    reply.start();
    qint32 rows = 0;
    Row row;
    while (reply.next(row)) {
      ++rows;
      fuzz::require(row.size() == catalogue::catalogueColumns(format).size(), "a value per column");
    }
    fuzz::require(rows == reply.count(), "every counted row read");
    return std::nullopt;
  } catch (const JetError& e) {
    return e.kind();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString file = fuzz::writeScratch(QStringLiteral("catalogue.mdb"), data, size);
  for (catalogue::Format format : {catalogue::Format::Old, catalogue::Format::New}) {
    const Reading r = readWithLibmdb(file, format);
    const std::optional<JetErrorKind> refused = readBack(r.stream, format);
    // What the reader read whole reads back whole; a refusal stays one.
    fuzz::require(r.read == !refused.has_value(), "the stream says what the reader did");
    if (refused != JetErrorKind::MissingTable) break;
  }
  return 0;
}
