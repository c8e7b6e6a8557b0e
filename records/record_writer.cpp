#include "records/record_writer.h"

#include "records/result_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>

namespace zel::records {

namespace {

// A store that failed is tried again at most this often while records come.
constexpr qint64 kRetryMs = 2000;

QString Deep(const QString& text) {
  return text.isNull() ? QString() : QString(text.constData(), text.size());
}

// The record with nothing implicitly shared left with the thread that made
// it: no reference count is ever dropped by both threads (Qt's own are
// hidden from ThreadSanitizer).
UnitRecord Detached(const UnitRecord& record) {
  UnitRecord copy;
  copy.uid = Deep(record.uid);
  copy.runUid = Deep(record.runUid);
  copy.station = Deep(record.station);
  copy.operatorName = Deep(record.operatorName);
  copy.test = Deep(record.test);
  copy.port = Deep(record.port);
  copy.portIndex = record.portIndex;
  copy.serial = Deep(record.serial);
  copy.revision = Deep(record.revision);
  copy.round = record.round;
  copy.started = QDateTime::fromMSecsSinceEpoch(record.started.toMSecsSinceEpoch(), Qt::UTC);
  copy.durationMs = record.durationMs;
  copy.outcome = record.outcome;
  copy.failureCode = Deep(record.failureCode);
  copy.reason = Deep(record.reason);
  copy.exitCode = record.exitCode;
  for (const StepResult& step : record.steps)
    copy.steps.append({Deep(step.name), step.outcome, step.durationMs, Deep(step.message)});
  for (const Measurement& m : record.measurements) {
    Measurement mine = m;
    mine.step = Deep(m.step);
    mine.name = Deep(m.name);
    mine.unit = Deep(m.unit);
    mine.value = m.IsNumber() ? QVariant(m.value.toDouble()) : QVariant(Deep(m.value.toString()));
    copy.measurements.append(mine);
  }
  return copy;
}

}  // namespace

RecordWriter::RecordWriter(DbUrl store, DbUrl spool, FILE* err)
    : storeUrl_(std::move(store)), spoolUrl_(std::move(spool)), err_(err) {}

RecordWriter::~RecordWriter() {
  if (isRunning()) Finish();
}

QString RecordWriter::DefaultSpoolPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/zelmoran/spool.sqlite");
}

void RecordWriter::Put(const UnitRecord& record) {
  UnitRecord mine = Detached(record);
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(mine));
  wake_.notify_one();
}

int RecordWriter::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
    wake_.notify_one();
  }
  wait();
  // The queue the writer last swapped under this lock is ours again.
  std::lock_guard<std::mutex> lock(mutex_);
  return lost_;
}

void RecordWriter::Say(const QString& text) {
  std::fprintf(err_, "zelmoran-cli: %s\n", qPrintable(text));
  std::fflush(err_);
}

void RecordWriter::run() {
  ResultStore store(storeUrl_);
  std::unique_ptr<ResultStore> spool;
  QElapsedTimer sinceTry;
  bool storeFailed = false;  // said on stderr; said again once it is back

  const auto openSpool = [&]() -> QString {
    if (spool && spool->IsOpen()) return {};
    spool = std::make_unique<ResultStore>(spoolUrl_);
    return spool->Open();
  };
  // The spool's records into the store, oldest first, each taken out of the
  // spool once the store has it.
  const auto forward = [&] {
    if (!store.IsOpen() || !QFileInfo::exists(spoolUrl_.path)) return;
    if (QString problem = openSpool(); !problem.isEmpty()) {
      Say(QStringLiteral("the spool %1 cannot be read: %2").arg(spoolUrl_.path, problem));
      return;
    }
    QList<UnitRecord> held;
    if (QString problem = spool->ReadAll(&held); !problem.isEmpty()) {
      Say(QStringLiteral("the spool %1 cannot be read: %2").arg(spoolUrl_.path, problem));
      return;
    }
    int forwarded = 0;
    for (const UnitRecord& record : held) {
      if (QString problem = store.Write(record); !problem.isEmpty()) {
        Say(QStringLiteral("the results store %1 failed while the spool was forwarded (%2)")
                .arg(storeUrl_.Shown(), problem));
        store.Close();
        storeFailed = true;
        sinceTry.start();
        break;
      }
      if (QString problem = spool->Remove(record.uid); !problem.isEmpty()) {
        // Forwarded again next time, and taken once: the store knows its uid.
        Say(QStringLiteral("the spool %1: %2").arg(spoolUrl_.path, problem));
        break;
      }
      ++forwarded;
    }
    if (forwarded > 0) {
      Say(QStringLiteral("%1 record(s) forwarded from the spool %2 to %3")
              .arg(forwarded)
              .arg(spoolUrl_.path, storeUrl_.Shown()));
    }
  };
  const auto connect = [&] {
    sinceTry.start();
    if (QString problem = store.Open(); !problem.isEmpty()) {
      if (!storeFailed) {
        Say(QStringLiteral("the results store %1 cannot be reached (%2); records are kept in the "
                           "spool %3 and forwarded by the next run that reaches it")
                .arg(storeUrl_.Shown(), problem, spoolUrl_.path));
      }
      storeFailed = true;
      return;
    }
    if (storeFailed) Say(QStringLiteral("the results store %1 is back").arg(storeUrl_.Shown()));
    storeFailed = false;
    forward();
  };
  const auto keep = [&](const UnitRecord& record) {
    if (!store.IsOpen() && sinceTry.elapsed() >= kRetryMs) connect();
    if (store.IsOpen()) {
      const QString problem = store.Write(record);
      if (problem.isEmpty()) return;
      Say(QStringLiteral("the results store %1 failed (%2); records are kept in the spool %3 and "
                         "forwarded by the next run that reaches it")
              .arg(storeUrl_.Shown(), problem, spoolUrl_.path));
      store.Close();
      storeFailed = true;
      sinceTry.start();
    }
    QString problem = openSpool();
    if (problem.isEmpty()) problem = spool->Write(record);
    if (problem.isEmpty()) return;
    ++lost_;
    Say(QStringLiteral("the record of %1 round %2 was kept nowhere: the spool %3: %4")
            .arg(record.port)
            .arg(record.round)
            .arg(spoolUrl_.path, problem));
  };

  connect();
  for (;;) {
    std::deque<UnitRecord> batch;
    bool last = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
      batch.swap(queue_);
      last = finishing_;
    }
    for (const UnitRecord& record : batch) keep(record);
    if (last) break;
  }
  // What waited in the spool goes now, if the store is there again.
  if (!store.IsOpen()) connect();
  else forward();
}

}  // namespace zel::records
