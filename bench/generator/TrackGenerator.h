#pragma once
// Fills a new database folder with a realistic catalogue for speed
// measurements: quarnel.mdb's Audio with N tracks, data.mdb's reference lists,
// tagbase.mdb's Tracks rows for every TAG code handed out, and an empty
// quarsync.mdb. Deterministic: the same options give the same files.
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace benchgen {

struct Options {
  int tracks = 20000;
  int unnumbered = 0;      // tracks left at tracknr 0 (spread evenly), for numbering runs
  int performers = 3000;   // size of the performer pool
  std::uint64_t seed = 20240611;
};

struct Summary {
  int tracks = 0;
  int unnumbered = 0;
  int performers = 0;
  double seconds = 0;
};

class GeneratorError : public std::runtime_error {
 public:
  explicit GeneratorError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

// Creates folder when needed and the four databases in it, then fills them.
// Refuses (GeneratorError) when any of the four files is there already, so an
// existing installation is never added to. Database errors come as DbError.
Summary generateDatabases(const QString& folder, const Options& options);

// A text that identifies what generateDatabases writes for these options; the
// benchmark cache compares it to know when a data set must be made again.
QString fingerprint(const Options& options);

}  // namespace benchgen
