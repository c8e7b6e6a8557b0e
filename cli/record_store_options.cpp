/*
 * Builds the runner's four record options and turns their values into the CommandLine, filling in
 * defaults. A given --db is refused on a build without a results store and must parse as a store
 * URL; the spool falls back to the default path; station and operator fall back to the host name
 * and the login name. Read returns the first problem found, in the operator's words, or empty, and
 * HelpNote tells the help what a store-less build lacks.
 */
#include "cli/record_store_options.h"

#include "cli/command_line.h"
#include "cli/console_system.h"
#include "cli/results_store.h"
#include "records/db_url.h"

#include <QCommandLineParser>
#include <QSysInfo>

namespace zel::cli {

RecordStoreOptions::RecordStoreOptions()
    : db_(QStringLiteral("db"),
          QStringLiteral("keep every record in the results store URL: sqlite:PATH (one station) or "
                         "postgresql://user@host:port/db (a plant's stations in one database)"),
          QStringLiteral("URL")),
      spool_(QStringLiteral("spool"),
             QStringLiteral("where records wait while the results store is away (default "
                            "$XDG_STATE_HOME/zelmoran/spool.sqlite)"),
             QStringLiteral("PATH")),
      station_(QStringLiteral("station"),
               QStringLiteral("the station's name in records (default: the host name)"),
               QStringLiteral("ID")),
      operator_(QStringLiteral("operator"),
                QStringLiteral("the operator's name in records (default: the user)"),
                QStringLiteral("NAME")) {}

QString RecordStoreOptions::Read(const QCommandLineParser& parser, CommandLine& result) const {
  if (parser.isSet(db_)) {
    // The build is checked before the URL, so on a store-less build the message names the build
    // and not the URL.
    if (const QString missing = ResultsStoreMissing(); !missing.isEmpty()) {
      return QStringLiteral("--db: ") + missing;
    }
    result.db = parser.value(db_);
    QString problem;
    if (!records::DbUrl::Parse(result.db, &problem)) return problem;
  }
  result.spool = parser.isSet(spool_) ? parser.value(spool_) : DefaultSpoolPath();
  // An empty spool is only an error when it matters: --spool given empty, or a store in use. A
  // store-less build's default spool is empty, so with no --db and no --spool the empty path
  // passes.
  if (result.spool.isEmpty() && (parser.isSet(spool_) || !result.db.isEmpty())) {
    return QStringLiteral("--spool takes a file path");
  }
  result.station = parser.isSet(station_) ? parser.value(station_) : DefaultStation();
  result.operatorName = parser.isSet(operator_) ? parser.value(operator_) : DefaultOperator();
  // Checked after the defaults are taken, so an empty host name is refused here as well as an
  // empty --station or --operator.
  if (result.station.isEmpty() || result.operatorName.isEmpty()) {
    return QStringLiteral("--station and --operator take a name");
  }
  return {};
}

QString RecordStoreOptions::HelpNote() {
  const QString missing = ResultsStoreMissing();
  // Empty on a build with a store, so the help adds nothing there.
  if (missing.isEmpty()) return {};
  return QStringLiteral("\nOn this build: %1; --db and report are not available.\n").arg(missing);
}

QString DefaultStation() { return QSysInfo::machineHostName(); }

QString DefaultOperator() {
  const QString user = LoginName();
  // An empty login name becomes "unknown", so this default is never empty.
  return user.isEmpty() ? QStringLiteral("unknown") : user;
}

}  // namespace zel::cli
