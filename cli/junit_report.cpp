#include "cli/junit_report.h"

#include "cli/exit_codes.h"
#include "cli/reporter.h"

#include <QSaveFile>
#include <QSysInfo>
#include <QXmlStreamWriter>

#include <algorithm>

namespace zel::cli {

namespace {

// XML 1.0 cannot carry most control characters, nor a lone surrogate: a
// module's stray bytes are written as \xNN, as the monitor shows them.
QString XmlSafe(const QString& text) {
  QString safe;
  safe.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      safe += c;
      safe += text.at(++i);
    } else if (c.isSurrogate() || c.unicode() == 0xfffe || c.unicode() == 0xffff) {
      safe += QChar::ReplacementCharacter;
    } else if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
      safe += QStringLiteral("\\x") +
              QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
    } else {
      safe += c;
    }
  }
  return safe;
}

QString Seconds(qint64 ms) { return QString::number(static_cast<double>(ms) / 1000.0, 'f', 3); }

// The error's type: what kind of trouble the exit code stands for.
QString ErrorType(int exitCode) {
  switch (exitCode) {
    case kBadUsage:
      return QStringLiteral("input");
    case kPortFailed:
      return QStringLiteral("port");
    case kTimedOut:
      return QStringLiteral("timeout");
    default:
      return QStringLiteral("interrupted");
  }
}

}  // namespace

JunitReport::JunitReport(QString suiteName, QStringList ports)
    : suiteName_(std::move(suiteName)),
      ports_(std::move(ports)),
      started_(QDateTime::currentDateTime()) {
  clock_.start();
  current_.fill(-1, ports_.size());
}

JunitReport::TestCase& JunitReport::CaseFor(const PortEvent& event) {
  qsizetype& current = current_[event.port];
  if (current < 0) {
    TestCase testCase;
    testCase.port = event.port;
    testCase.round = event.fields.value(QStringLiteral("round")).toInt();
    cases_.append(testCase);
    current = cases_.size() - 1;
  }
  return cases_[current];
}

void JunitReport::Take(const PortEvent& event) {
  // A port's summary of its rounds belongs to none of them; its rounds are there.
  if (event.progress || event.name == QLatin1String("summary")) return;
  TestCase& testCase = CaseFor(event);
  if (!event.recordLine.isEmpty()) {
    testCase.record += event.recordLine;
    testCase.record += '\n';
    return;
  }
  testCase.printed << PlainLine(ports_.at(event.port), event);
  if (!event.final) return;
  testCase.ended = true;
  testCase.exitCode = event.exitCode;
  testCase.reason = event.text;
  testCase.elapsedMs = std::max<qint64>(0, event.elapsedMs);
  testCase.serial = event.fields.value(QStringLiteral("serial")).toString();
  testCase.revision = event.fields.value(QStringLiteral("revision")).toString();
  current_[event.port] = -1;
}

// The record holds the commands, the replies, the notices and the bytes no
// reply explains, each with its time (docs/record-format.md).
QString JunitReport::Conversation(const TestCase& testCase) const {
  if (!testCase.record.isEmpty()) return QString::fromUtf8(testCase.record);
  return testCase.printed.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray JunitReport::Xml() const {
  // In the order the ports were given, and each port's rounds in turn.
  QList<TestCase> cases = cases_;
  std::stable_sort(cases.begin(), cases.end(), [](const TestCase& a, const TestCase& b) {
    return a.port != b.port ? a.port < b.port : a.round < b.round;
  });
  // A port whose round had not ended when the run was interrupted.
  for (TestCase& testCase : cases) {
    if (testCase.ended) continue;
    testCase.exitCode = kInterrupted;
    testCase.reason = QStringLiteral("interrupted");
  }
  int failures = 0;
  int errors = 0;
  for (const TestCase& testCase : cases) {
    if (testCase.exitCode == kModuleFailed) ++failures;
    else if (testCase.exitCode != kSucceeded) ++errors;
  }

  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("testsuite"));
  xml.writeAttribute(QStringLiteral("name"), XmlSafe(suiteName_));
  xml.writeAttribute(QStringLiteral("tests"), QString::number(cases.size()));
  xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
  xml.writeAttribute(QStringLiteral("errors"), QString::number(errors));
  xml.writeAttribute(QStringLiteral("disabled"), QStringLiteral("0"));
  xml.writeAttribute(QStringLiteral("skipped"), QStringLiteral("0"));
  xml.writeAttribute(QStringLiteral("hostname"), XmlSafe(QSysInfo::machineHostName()));
  xml.writeAttribute(QStringLiteral("time"), Seconds(clock_.elapsed()));
  xml.writeAttribute(QStringLiteral("timestamp"), started_.toString(Qt::ISODate).left(19));
  for (const TestCase& testCase : cases) {
    const QString port = XmlSafe(ports_.at(testCase.port));
    xml.writeStartElement(QStringLiteral("testcase"));
    xml.writeAttribute(QStringLiteral("name"),
                       testCase.round > 0
                           ? QStringLiteral("%1 round %2").arg(port).arg(testCase.round)
                           : port);
    xml.writeAttribute(QStringLiteral("classname"), port);
    xml.writeAttribute(QStringLiteral("time"), Seconds(testCase.elapsedMs));
    xml.writeAttribute(QStringLiteral("status"), testCase.exitCode == kSucceeded
                                                     ? QStringLiteral("run")
                                                     : QStringLiteral("fail"));
    if (!testCase.serial.isEmpty() || !testCase.revision.isEmpty()) {
      xml.writeStartElement(QStringLiteral("properties"));
      for (const auto& [name, value] : {std::pair{QStringLiteral("serial"), testCase.serial},
                                        std::pair{QStringLiteral("revision"), testCase.revision}}) {
        xml.writeEmptyElement(QStringLiteral("property"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("value"), XmlSafe(value));
      }
      xml.writeEndElement();
    }
    if (testCase.exitCode != kSucceeded) {
      const bool failure = testCase.exitCode == kModuleFailed;
      xml.writeEmptyElement(failure ? QStringLiteral("failure") : QStringLiteral("error"));
      xml.writeAttribute(QStringLiteral("message"), XmlSafe(testCase.reason));
      xml.writeAttribute(QStringLiteral("type"),
                         failure ? QStringLiteral("module") : ErrorType(testCase.exitCode));
    }
    xml.writeTextElement(QStringLiteral("system-out"), XmlSafe(Conversation(testCase)));
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes + '\n';
}

QString JunitReport::Write(const QString& path) const {
  const QByteArray xml = Xml();
  QSaveFile file(path);
  // Unbuffered, so a write the disk cuts short is seen at once; the next
  // one then fails with the system's reason (a full disk, a file too large).
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  for (qsizetype done = 0; done < xml.size();) {
    const qint64 written = file.write(xml.constData() + done, xml.size() - done);
    // Not committed, the temporary file goes and `path` stays as it was.
    if (written <= 0) return file.errorString();
    done += written;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace zel::cli
