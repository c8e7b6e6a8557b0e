#pragma once
// A results store as the command line names it:
//   sqlite:PATH                                      one station's own file
//   postgresql://user[:password]@host[:port]/db      a plant's shared server
// (postgres:// is taken too.) Both are opened through Qt SQL's drivers.

#include <QString>

#include <optional>

namespace zel::records {

struct DbUrl {
  enum class Kind { Sqlite, Postgresql };
  Kind kind = Kind::Sqlite;
  QString path;  // sqlite
  QString user, password, host, database;
  int port = 5432;

  // The Qt SQL driver's name: QSQLITE or QPSQL.
  QString Driver() const;
  // The URL as it may be shown: the password left out.
  QString Shown() const;

  // nullopt, with `error` set, when the text names no store.
  static std::optional<DbUrl> Parse(const QString& text, QString* error);
  static DbUrl Sqlite(const QString& path);
};

}  // namespace zel::records
