#include "catalogimport/CatalogueReading.h"

#include "catalogreader/JetTable.h"

#include <exception>
#include <utility>

namespace {

class JetRows : public CatalogueRows {
 public:
  JetRows(const QString& file, catalogue::Format f, JetTable::Waiting whileWaiting)
      : table_(file, catalogue::catalogueTable(f), catalogue::catalogueColumns(f), std::move(whileWaiting)) {}
  qint32 count() const override { return table_.count(); }
  bool next(Row& row) override { return table_.next(row); }

 private:
  JetTable table_;
};

struct Stopped {};

// Catalogue rows filed together: their look-ups are one read of the shared
// files, a few milliseconds long, taken between the window's events.
constexpr int kBatchRows = 200;

CatalogueOpener& opener() {
  static CatalogueOpener o;
  return o;
}

}  // namespace

std::unique_ptr<CatalogueRows> openCatalogueRows(const QString& file, catalogue::Format f,
                                                 std::function<bool()> whileWaiting) {
  if (opener()) return opener()(file, f);
  return std::make_unique<JetRows>(file, f, std::move(whileWaiting));
}

void setCatalogueOpener(CatalogueOpener o) { opener() = std::move(o); }

ReadingResult fileCatalogue(CatalogueRows& rows, CatalogueFiler& filer, const Database& work,
                            const ReadingSteps& steps) {
  ReadingResult result;
  result.count = rows.count();
  if (steps.counted) steps.counted(result.count);
  try {
    work.transaction([&] {
      filer.clearLists();
      QVector<Row> batch;
      qint32 filed = 0;
      for (bool more = true; more;) {
        // The reader may let the window's events run while it waits: no read is open then.
        batch.clear();
        std::exception_ptr failed;  // the rows read before a failure are filed first
        try {
          Row row;
          while (batch.size() < kBatchRows && (more = rows.next(row))) batch << std::exchange(row, Row{});
        } catch (...) {
          failed = std::current_exception();
          more = false;
        }
        if (!batch.isEmpty()) {
          const QVector<CatalogueFiler::Outcome> outcomes = filer.file(batch);
          for (int i = 0; i < outcomes.size(); ++i) {
            if (outcomes[i] == CatalogueFiler::Outcome::New)
              ++result.newTracks;
            else
              ++result.duplicates;
            if (steps.filed && !steps.filed(++filed)) {
              filer.stoppedAfter(i + 1);
              throw Stopped{};
            }
          }
        }
        if (failed) std::rethrow_exception(failed);
      }
    });
  } catch (const Stopped&) {
    result.stopped = true;
    result.newTracks = result.duplicates = 0;
  } catch (...) {
    try {
      filer.writePerformers();
    } catch (...) {
      // the first error is the one to report
    }
    throw;
  }
  filer.writePerformers();
  return result;
}
