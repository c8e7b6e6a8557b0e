#pragma once
// Every line the runner printed with --json in this test process, and their
// check against the schema in the repository (docs/cli-events.schema.json)
// by Debian's JSON Schema validator (python3-jsonschema), one validator
// process for all of them.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zel::test {

// The lines but the measurements (their own tests check them).
inline QList<QJsonObject> Unmeasured(QList<QJsonObject> lines) {
  lines.removeIf([](const QJsonObject& o) { return o.value("event") == "measurement"; });
  return lines;
}

// The events but the measurements.
inline QStringList EventNames(const QList<QJsonObject>& objects) {
  QStringList names;
  for (const QJsonObject& o : objects) {
    if (o.value("event") != "measurement") names << o.value("event").toString();
  }
  return names;
}

// Debian's own interpreter, which sees the python3-jsonschema package (an
// interpreter of one's own earlier on PATH may not).
inline constexpr const char* kDebianPython = "/usr/bin/python3";

// The lines collected so far (CliProcess adds every line of a --json run).
inline QStringList& PrintedJsonLines() {
  static QStringList lines;
  return lines;
}

// One verdict per line, in order: "valid", or "invalid: " and why. A
// verdict list of another length means the validator itself failed; its
// message is then the one entry.
inline QStringList SchemaVerdicts(const QStringList& lines) {
  const QString source = qEnvironmentVariable("ZEL_SOURCE_DIR");
  QProcess validator;
  validator.start(QString::fromLatin1(kDebianPython),
                  {source + QStringLiteral("/tests/support/json_lines_check.py"),
                   source + QStringLiteral("/docs/cli-events.schema.json")});
  if (!validator.waitForStarted(10000)) return {QStringLiteral("validator did not start")};
  validator.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
  validator.closeWriteChannel();
  if (!validator.waitForFinished(60000) || validator.exitCode() != 0) {
    return {QStringLiteral("validator failed: ") +
            QString::fromUtf8(validator.readAllStandardError())};
  }
  return QString::fromUtf8(validator.readAllStandardOutput())
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Empty when every collected line matches the schema (and there was one);
// otherwise each line that does not, with why.
inline QString CollectedJsonLinesProblems() {
  const QStringList& lines = PrintedJsonLines();
  if (lines.isEmpty()) return QStringLiteral("no line was printed with --json");
  const QStringList verdicts = SchemaVerdicts(lines);
  if (verdicts.size() != lines.size()) return verdicts.join(QLatin1Char('\n'));
  QString problems;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (verdicts[i] != QLatin1String("valid"))
      problems += lines[i] + QStringLiteral("\n  ") + verdicts[i] + '\n';
  }
  return problems;
}

}  // namespace zel::test
