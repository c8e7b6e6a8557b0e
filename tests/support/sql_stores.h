#pragma once
// A real PostgreSQL server for the tests, started by scripts/pg_scratch.sh
// in a scratch folder on loopback (as the user nobody when the tests run as
// root: initdb and pg_ctl refuse root). The suite's shared server is the
// CTest fixture `pg` (folder <build>/pg-scratch/shared); a test that stops
// its server starts one of its own. Each test makes a database of its own.

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QUuid>

namespace zel::test {

class ScratchPostgres {
 public:
  explicit ScratchPostgres(QString folder) : folder_(std::move(folder)) {}

  // The suite's shared server, which the fixture has started.
  static ScratchPostgres Shared() {
    return ScratchPostgres(qEnvironmentVariable("ZEL_BUILD_DIR") +
                           QStringLiteral("/pg-scratch/shared"));
  }

  // Empty on success; otherwise the script's words.
  QString Start() { return Script(QStringLiteral("start")); }
  QString Stop() { return Script(QStringLiteral("stop")); }

  // postgresql://zelmoran@127.0.0.1:PORT/<database>
  QString Url(const QString& database) const {
    QFile file(folder_ + QStringLiteral("/port"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QStringLiteral("postgresql://zelmoran@127.0.0.1:%1/%2")
        .arg(QString::fromLatin1(file.readAll().trimmed()), database);
  }
  int Port() const {
    QFile file(folder_ + QStringLiteral("/port"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
  }

  // A new, empty database; its name, or empty when it could not be made.
  QString NewDatabase() {
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    QSqlDatabase db = Connect(QStringLiteral("zelmoran"));
    const bool made = db.isOpen() && QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE ") + name);
    db.close();
    return made ? name : QString();
  }

  // A connection of the test's own (not the program's store).
  QSqlDatabase Connect(const QString& database) const {
    const QString connection = QUuid::createUuid().toString();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(Port());
    db.setUserName(QStringLiteral("zelmoran"));
    db.setDatabaseName(database);
    db.open();
    return db;
  }

 private:
  QString Script(const QString& action) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("ZEL_SOURCE_DIR") + QStringLiteral("/scripts/pg_scratch.sh"),
                 {action, folder_});
    if (!script.waitForFinished(120000)) return QStringLiteral("pg_scratch.sh did not end");
    if (script.exitCode() != 0) return QString::fromUtf8(script.readAll());
    return {};
  }

  QString folder_;
};

// One number a query gives (COUNT(*) ...); -1 when it failed.
inline qint64 SqlNumber(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery query(db);
  if (!query.exec(sql) || !query.next()) return -1;
  return query.value(0).toLongLong();
}

// Every row a query gives, each as its columns' texts joined by '|'.
inline QStringList SqlRows(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery query(db);
  QStringList rows;
  if (!query.exec(sql)) return {QStringLiteral("query failed: ") + query.lastError().text()};
  while (query.next()) {
    QStringList columns;
    for (int i = 0; i < query.record().count(); ++i)
      columns << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
    rows << columns.join(QLatin1Char('|'));
  }
  return rows;
}

// A test's own connection to an SQLite file.
inline QSqlDatabase OpenSqlite(const QString& path) {
  QSqlDatabase db =
      QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QUuid::createUuid().toString());
  db.setDatabaseName(path);
  db.open();
  return db;
}

}  // namespace zel::test
