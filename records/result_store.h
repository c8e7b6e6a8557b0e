#pragma once
// The results store: records with their steps and measurements in one
// schema for SQLite and PostgreSQL, through Qt SQL. The program creates the
// schema and migrates it, keeping its version in zel_schema. One record is
// one transaction; a record whose uid is there already is left as it is, so
// a record forwarded twice (a spool's, after a commit whose answer was lost)
// lands once.
//
// A store belongs to the thread that opened it (Qt SQL's rule for a
// connection).

#include "records/db_url.h"
#include "records/unit_record.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace zel::records {

class ResultStore {
 public:
  // The schema version this program writes and reads.
  static constexpr int kSchemaVersion = 1;

  explicit ResultStore(DbUrl url);
  ~ResultStore();
  ResultStore(const ResultStore&) = delete;
  ResultStore& operator=(const ResultStore&) = delete;

  // Connects (an SQLite file and its folder are made) and brings the schema
  // to this program's version. Empty on success; otherwise why not.
  QString Open();
  // Connects to a store that is there already, only to read it (a report,
  // perhaps as a role that may only read): nothing is made or migrated.
  QString OpenToRead();
  void Close();
  bool IsOpen() const { return open_; }
  const DbUrl& Url() const { return url_; }

  // The record, its steps and its measurements in one transaction. Empty on
  // success (`added` false when the record was there already).
  QString Write(const UnitRecord& record, bool* added = nullptr);
  // Every record held, in full, oldest first (a spool's, to forward).
  QString ReadAll(QList<UnitRecord>* records);
  // Takes a record out with its steps and measurements.
  QString Remove(const QString& uid);
  // How many records the store holds.
  qint64 Count();

  QSqlDatabase Database() const { return QSqlDatabase::database(connection_, false); }

 private:
  QString Connect();
  QString Migrate();
  QString CheckVersion();
  QString Fail(const QString& what, const QString& why);
  // The driver's words for a failure, on one line.
  static QString Why(const QSqlError& error);

  const DbUrl url_;
  const QString connection_;
  bool open_ = false;
};

}  // namespace zel::records
