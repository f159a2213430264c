#include "catalogimport/CatalogueReading.h"

#include "catalogreader/JetTable.h"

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
      Row row;
      qint32 filed = 0;
      while (rows.next(row)) {
        if (filer.file(row) == CatalogueFiler::Outcome::New)
          ++result.newTracks;
        else
          ++result.duplicates;
        if (steps.filed && !steps.filed(++filed)) throw Stopped{};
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
