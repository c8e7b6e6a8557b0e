#pragma once
// Keeps every record the runner hands it, on a thread of its own so that no
// port waits for a database: each record goes to the results store in one
// transaction, or, while the store cannot be reached or has failed, into the
// local spool (an SQLite store), and stderr says so once. The records a spool
// holds are forwarded to the store first thing once it is reached, and at the
// end of the run, each landing exactly once (the store keeps a record's uid).
// A record that neither the store nor the spool took is counted: the run's
// exit code tells it.

#include "records/db_url.h"
#include "records/unit_record.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

namespace zel::records {

class RecordWriter : public QThread {
  Q_OBJECT
 public:
  RecordWriter(DbUrl store, DbUrl spool, FILE* err);
  ~RecordWriter() override;

  // Any thread; the record is copied whole.
  void Put(const UnitRecord& record);
  // Waits until every record put is kept somewhere, forwards the spool when
  // the store is there, and ends the thread. How many records were kept
  // nowhere.
  int Finish();

  // The default spool: $XDG_STATE_HOME/zelmoran/spool.sqlite (XDG_STATE_HOME
  // defaults to ~/.local/state).
  static QString DefaultSpoolPath();

 protected:
  void run() override;

 private:
  void Say(const QString& text);

  const DbUrl storeUrl_;
  const DbUrl spoolUrl_;
  FILE* const err_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<UnitRecord> queue_;  // guarded by mutex_
  bool finishing_ = false;        // guarded by mutex_
  // Counted by the writer, read once it has ended. Atomic, like the lock
  // taken after the wait, because QThread::wait hands over inside Qt, where
  // ThreadSanitizer cannot see it.
  std::atomic<int> lost_ = 0;
};

}  // namespace zel::records
