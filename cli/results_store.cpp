/*
 * Keeps the runner's records with a records::RecordWriter on a build with Qt SQL. The writer
 * starts working when the store is made, each record goes straight to it, and Finish returns its
 * count of records kept nowhere.
 */
#include "cli/results_store.h"

#include "records/db_url.h"
#include "records/record_writer.h"

namespace zel::cli {

namespace {

class WrittenStore final : public ResultsStore {
 public:
  WrittenStore(records::DbUrl store, records::DbUrl spool, FILE* err)
      : writer_(std::move(store), std::move(spool), err) {
    writer_.start();
  }
  void Put(const records::UnitRecord& record) override { writer_.Put(record); }
  int Finish() override { return writer_.Finish(); }

 private:
  records::RecordWriter writer_;
};

}  // namespace

QString ResultsStoreMissing() { return {}; }

QString DefaultSpoolPath() { return records::RecordWriter::DefaultSpoolPath(); }

std::unique_ptr<ResultsStore> OpenResultsStore(const QString& db, const QString& spool, FILE* err) {
  QString unused;
  // Read has already parsed db, so the parse result is taken as present and its message goes
  // unused.
  return std::make_unique<WrittenStore>(*records::DbUrl::Parse(db, &unused),
                                        records::DbUrl::Sqlite(spool), err);
}

}  // namespace zel::cli
