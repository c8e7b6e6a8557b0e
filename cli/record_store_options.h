#pragma once
// The runner's options for its records: the results store (--db URL), the
// spool its records wait in while the store is away (--spool PATH), and who
// made them (--station ID, --operator NAME).

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace zel::cli {

struct CommandLine;

class RecordStoreOptions {
 public:
  RecordStoreOptions();
  QList<QCommandLineOption> All() const { return {db_, spool_, station_, operator_}; }
  // Takes their values (or their defaults) into `result`; the operator's
  // words for what is wrong with them, or empty.
  QString Read(const QCommandLineParser& parser, CommandLine& result) const;
  // What the help adds about them on a build without a results store.
  static QString HelpNote();

 private:
  QCommandLineOption db_;
  QCommandLineOption spool_;
  QCommandLineOption station_;
  QCommandLineOption operator_;
};

// The station and the operator when not given: the host name, the user.
QString DefaultStation();
QString DefaultOperator();

}  // namespace zel::cli
