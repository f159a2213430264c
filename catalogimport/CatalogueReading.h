#pragma once
// A catalogue reading: every row of a catalogue filed into its format's work
// lists. The lists are replaced in one transaction of the work file, so a
// catalogue read again is listed once, and a reading that fails or is stopped
// part-way leaves the lists as they were. Performers it added to Uitvoerder
// stay, whatever happens to the lists.
#include "catalogimport/CatalogueFiler.h"
#include "data/CatalogueColumns.h"
#include "core/Row.h"

#include <QString>
#include <functional>
#include <memory>

// The rows of a catalogue as the filing takes them; tests give their own.
class CatalogueRows {
 public:
  virtual ~CatalogueRows() = default;
  // Rows a first pass over the table found.
  virtual qint32 count() const = 0;
  // The next row, its columns named as the catalogue names them; false after
  // the last. Throws JetError when the file fails part-way.
  virtual bool next(Row& row) = 0;
};

// The catalogue table of a file (a copy on the program's own disk), its
// columns found by name; throws JetError when it is not a catalogue of the
// format or cannot be read. While the reader has not answered, whileWaiting
// is called every few tens of milliseconds; false gives the reading up
// (JetErrorKind::GivenUp).
std::unique_ptr<CatalogueRows> openCatalogueRows(const QString& file, catalogue::Format f,
                                                 std::function<bool()> whileWaiting = {});

// Tests give the window rows of their own in place of the file's; an empty
// opener restores the file reader.
using CatalogueOpener = std::function<std::unique_ptr<CatalogueRows>(const QString& file, catalogue::Format f)>;
void setCatalogueOpener(CatalogueOpener opener);

struct ReadingSteps {
  // Once the count is known, before the first row.
  std::function<void(qint32 count)> counted;
  // After each row filed, with the number filed so far; false ends the reading
  // there (its lists roll back).
  std::function<bool(qint32 filed)> filed;
};

struct ReadingResult {
  qint32 count = 0;
  qint32 newTracks = 0;
  qint32 duplicates = 0;
  bool stopped = false;  // ended by a stop; the lists are as they were
};

// Files every row; throws JetError or DbError after rolling the lists back
// (the performers met so far are written all the same).
ReadingResult fileCatalogue(CatalogueRows& rows, CatalogueFiler& filer, const Database& work,
                            const ReadingSteps& steps);
