#pragma once
// The results store as the runner reaches it. A build whose Qt has Qt SQL
// keeps every record there, with its spool (results_store.cpp); a build whose
// Qt lacks it (the Windows programs: their cross-built Qt leaves Qt SQL out)
// has no store, and says so when one is asked for (results_store_absent.cpp).

#include "records/unit_record.h"

#include <QString>

#include <cstdio>
#include <memory>

namespace zel::cli {

class ResultsStore {
 public:
  virtual ~ResultsStore() = default;
  // Any thread; the record is copied whole.
  virtual void Put(const records::UnitRecord& record) = 0;
  // Waits until every record put is kept somewhere; how many were kept nowhere.
  virtual int Finish() = 0;
};

// Why this build keeps no results store, or nothing when it keeps one.
QString ResultsStoreMissing();
// Where records wait while the store is away, unless --spool names a place.
QString DefaultSpoolPath();
// The store at `db` (already checked), with its spool, working from now on.
std::unique_ptr<ResultsStore> OpenResultsStore(const QString& db, const QString& spool, FILE* err);

}  // namespace zel::cli
