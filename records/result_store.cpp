#include "records/result_store.h"

#include "records/schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

// The store's connection: opening it (and migrating it to this program's
// schema), or opening it to read, after a look at its version.

namespace zel::records {

namespace {

QString NewConnectionName() {
  static QAtomicInt next;
  return QStringLiteral("zel-store-%1").arg(next.fetchAndAddRelaxed(1));
}

}  // namespace

QString ResultStore::Why(const QSqlError& error) {
  QString text = error.text().trimmed();
  return text.isEmpty() ? QStringLiteral("unknown error") : text.simplified();
}

ResultStore::ResultStore(DbUrl url) : url_(std::move(url)), connection_(NewConnectionName()) {}

ResultStore::~ResultStore() {
  Close();
  QSqlDatabase::removeDatabase(connection_);
}

QString ResultStore::Fail(const QString& what, const QString& why) {
  return what + QStringLiteral(": ") + why;
}

QString ResultStore::Open() {
  if (QString problem = Connect(); !problem.isEmpty()) return problem;
  if (QString problem = Migrate(); !problem.isEmpty()) {
    Database().close();
    return problem;
  }
  open_ = true;
  return {};
}

QString ResultStore::OpenToRead() {
  if (url_.kind == DbUrl::Kind::Sqlite && !QFileInfo::exists(url_.path))
    return QStringLiteral("no such file");
  if (QString problem = Connect(); !problem.isEmpty()) return problem;
  if (QString problem = CheckVersion(); !problem.isEmpty()) {
    Database().close();
    return problem;
  }
  open_ = true;
  return {};
}

QString ResultStore::CheckVersion() {
  QSqlQuery query(Database());
  if (!query.exec(QStringLiteral("SELECT version FROM zel_schema")) || !query.next())
    return QStringLiteral("not a results store: no schema version (zel_schema) in it");
  const int version = query.value(0).toInt();
  if (version != kSchemaVersion) {
    return QStringLiteral("the store's schema is version %1; this program reads version %2")
        .arg(version)
        .arg(kSchemaVersion);
  }
  return {};
}

QString ResultStore::Connect() {
  Close();
  QSqlDatabase db = QSqlDatabase::contains(connection_)
                        ? QSqlDatabase::database(connection_, false)
                        : QSqlDatabase::addDatabase(url_.Driver(), connection_);
  if (!db.isValid()) {
    return QStringLiteral("Qt SQL has no %1 driver (install libqt6sql6-%2)")
        .arg(url_.Driver(),
             url_.kind == DbUrl::Kind::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("psql"));
  }
  if (url_.kind == DbUrl::Kind::Sqlite) {
    const QFileInfo file(url_.path);
    if (!QDir().mkpath(file.absolutePath()))
      return QStringLiteral("cannot make the folder %1").arg(file.absolutePath());
    db.setDatabaseName(url_.path);
    // Other runners on the station may hold the file for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
  } else {
    db.setHostName(url_.host);
    db.setPort(url_.port);
    db.setDatabaseName(url_.database);
    db.setUserName(url_.user);
    db.setPassword(url_.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
  }
  if (!db.open()) return Fail(QStringLiteral("cannot connect"), Why(db.lastError()));
  QSqlQuery setting(db);
  if (url_.kind == DbUrl::Kind::Sqlite) {
    // Readers (a report) never wait for a writer, nor a writer for them.
    setting.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // A commit is safe from the program's crash without waiting for the
    // disk; only the system's own crash may take the last ones back (SQLite's
    // advice for WAL). The disk's wait cost the run's last ports their time.
    setting.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  } else {
    // The server's notices (a table there already) are no news to the
    // operator; libpq would print them on stderr.
    setting.exec(QStringLiteral("SET client_min_messages TO WARNING"));
  }
  setting.finish();  // a statement still open would hold the migration's commit
  return {};
}

void ResultStore::Close() {
  open_ = false;
  if (QSqlDatabase::contains(connection_)) QSqlDatabase::database(connection_, false).close();
}

// One migration at a time, whoever runs it: SQLite's write lock from the
// transaction's start, PostgreSQL's advisory lock for the transaction.
QString ResultStore::Migrate() {
  QSqlDatabase db = Database();
  QSqlQuery query(db);
  const bool sqlite = url_.kind == DbUrl::Kind::Sqlite;
  if (!query.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
    return Fail(QStringLiteral("cannot begin the schema's migration"), Why(query.lastError()));
  const auto rollback = [&](const QString& what) {
    const QString why = Why(query.lastError());
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return Fail(what, why);
  };
  if (!sqlite && !query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(72640226)")))
    return rollback(QStringLiteral("cannot lock the schema"));
  if (!query.exec(
          QStringLiteral("CREATE TABLE IF NOT EXISTS zel_schema (version INTEGER NOT NULL)")) ||
      !query.exec(QStringLiteral("INSERT INTO zel_schema (version) SELECT 0 WHERE NOT EXISTS "
                                 "(SELECT 1 FROM zel_schema)")) ||
      !query.exec(QStringLiteral("SELECT version FROM zel_schema")) || !query.next()) {
    return rollback(QStringLiteral("cannot read the schema's version"));
  }
  const int version = query.value(0).toInt();
  query.finish();
  if (version > kSchemaVersion) {
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return QStringLiteral("the store's schema is version %1, newer than this program's %2")
        .arg(version)
        .arg(kSchemaVersion);
  }
  const QList<QStringList>& steps = SchemaSteps();
  for (int v = version; v < kSchemaVersion; ++v) {
    for (const QString& statement : steps.at(v)) {
      if (!query.exec(statement))
        return rollback(QStringLiteral("cannot migrate the schema to version %1").arg(v + 1));
    }
    query.prepare(QStringLiteral("UPDATE zel_schema SET version = ?"));
    query.addBindValue(v + 1);
    if (!query.exec()) return rollback(QStringLiteral("cannot set the schema's version"));
  }
  if (!query.exec(QStringLiteral("COMMIT")))
    return rollback(QStringLiteral("cannot commit the schema"));
  return {};
}

}  // namespace zel::records
