#include "records/db_url.h"

#include <QUrl>

namespace zel::records {

QString DbUrl::Driver() const {
  return kind == Kind::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString DbUrl::Shown() const {
  if (kind == Kind::Sqlite) return QStringLiteral("sqlite:") + path;
  QString shown = QStringLiteral("postgresql://");
  if (!user.isEmpty()) shown += user + QLatin1Char('@');
  return shown + host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
}

DbUrl DbUrl::Sqlite(const QString& path) {
  DbUrl url;
  url.kind = Kind::Sqlite;
  url.path = path;
  return url;
}

std::optional<DbUrl> DbUrl::Parse(const QString& text, QString* error) {
  if (text.startsWith(QLatin1String("sqlite:"))) {
    const QString path = text.mid(7);
    if (path.isEmpty()) {
      *error = QStringLiteral("sqlite: takes a file path (sqlite:PATH)");
      return std::nullopt;
    }
    return Sqlite(path);
  }
  if (text.startsWith(QLatin1String("postgresql://")) ||
      text.startsWith(QLatin1String("postgres://"))) {
    const QUrl url(text, QUrl::StrictMode);
    DbUrl db;
    db.kind = Kind::Postgresql;
    db.user = url.userName();
    db.password = url.password();
    db.host = url.host();
    db.port = url.port(5432);
    db.database = url.path().mid(1);
    if (!url.isValid() || db.host.isEmpty() || db.database.isEmpty() ||
        db.database.contains(QLatin1Char('/'))) {
      *error = QStringLiteral("not a PostgreSQL URL (postgresql://user@host:port/db): %1")
                   .arg(url.isValid() ? db.Shown() : QStringLiteral("unreadable"));
      return std::nullopt;
    }
    return db;
  }
  *error = QStringLiteral("--db takes sqlite:PATH or postgresql://user@host:port/db");
  return std::nullopt;
}

}  // namespace zel::records
