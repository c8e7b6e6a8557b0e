/*
 * Gathers each port's finished record with its conversation and turns them into one JUnit XML
 * report. Add only appends, so records may arrive in any order; Xml sorts them, totals the step
 * outcomes for the root and for each suite, then writes properties, testcases and system-out. Text
 * that came from records passes through XmlSafe first. Write builds the XML and commits it through
 * QSaveFile. The clock started in the constructor gives the root's time.
 */
#include "cli/junit_report.h"

#include <QSaveFile>
#include <QSysInfo>
#include <QXmlStreamWriter>

#include <algorithm>

namespace zel::cli {

namespace {

// XML 1.0 cannot carry most control characters, nor a lone surrogate: a
// module's stray bytes are written as \xNN, as the monitor shows them.
QString XmlSafe(const QString& text) {
  // A valid surrogate pair is copied whole. A lone surrogate, U+FFFE or U+FFFF becomes U+FFFD. Any
  // control character below 0x20 other than tab, LF or CR becomes two upper-case hex digits:
  // U+001B gives "\x1B".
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

// 1234 ms gives "1.234"; 5 ms gives "0.005".
QString Seconds(qint64 ms) { return QString::number(static_cast<double>(ms) / 1000.0, 'f', 3); }

// A measurement as a property: its name ("<step>.duration" for a step's
// time), its value with its unit.
QString PropertyName(const records::Measurement& m) {
  // A "duration" measured on step "sim" becomes "sim.duration"; every other measurement keeps its
  // own name.
  return m.name == QLatin1String("duration") ? m.step + QStringLiteral(".duration") : m.name;
}

}  // namespace

JunitReport::JunitReport(QString suiteName, QStringList ports, bool repeated)
    : suiteName_(std::move(suiteName)), ports_(std::move(ports)), repeated_(repeated) {
  clock_.start();
}

void JunitReport::Add(const records::UnitRecord& record, const QString& conversation) {
  suites_.append({record, conversation});
}

QByteArray JunitReport::Xml() const {
  using records::Outcome;
  // In the order the ports were given, and each port's rounds in turn.
  QList<Suite> suites = suites_;
  // The sort is stable, so entries with the same port and round keep the order in which they were
  // added.
  std::stable_sort(suites.begin(), suites.end(), [](const Suite& a, const Suite& b) {
    return a.record.portIndex != b.record.portIndex ? a.record.portIndex < b.record.portIndex
                                                    : a.record.round < b.record.round;
  });
  // Fail counts as a failure and Skipped as skipped; any other outcome that is not Pass counts as
  // an error.
  const auto counts = [](const records::UnitRecord& r, int* failures, int* errors, int* skipped) {
    for (const records::StepResult& step : r.steps) {
      if (step.outcome == Outcome::Fail) ++*failures;
      else if (step.outcome == Outcome::Skipped) ++*skipped;
      else if (step.outcome != Outcome::Pass) ++*errors;
    }
  };
  int tests = 0, failures = 0, errors = 0, skipped = 0;
  for (const Suite& suite : suites) {
    // Every step counts as a test, whatever its outcome.
    tests += int(suite.record.steps.size());
    counts(suite.record, &failures, &errors, &skipped);
  }

  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("testsuites"));
  xml.writeAttribute(QStringLiteral("name"), XmlSafe(suiteName_));
  xml.writeAttribute(QStringLiteral("tests"), QString::number(tests));
  xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
  xml.writeAttribute(QStringLiteral("errors"), QString::number(errors));
  // This is the time elapsed since the report was constructed, not the sum of the suites' times.
  xml.writeAttribute(QStringLiteral("time"), Seconds(clock_.elapsed()));
  const QString hostname = XmlSafe(QSysInfo::machineHostName());
  for (const Suite& suite : suites) {
    const records::UnitRecord& r = suite.record;
    const QString port = XmlSafe(r.port);
    // With --repeat a suite is named, for example, "COM3 round 2"; the same name serves as the
    // classname of each of its testcases.
    const QString name = repeated_ ? QStringLiteral("%1 round %2").arg(port).arg(r.round) : port;
    int suiteFailures = 0, suiteErrors = 0, suiteSkipped = 0;
    counts(r, &suiteFailures, &suiteErrors, &suiteSkipped);
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeAttribute(QStringLiteral("tests"), QString::number(r.steps.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(suiteFailures));
    xml.writeAttribute(QStringLiteral("errors"), QString::number(suiteErrors));
    xml.writeAttribute(QStringLiteral("skipped"), QString::number(suiteSkipped));
    xml.writeAttribute(QStringLiteral("time"), Seconds(r.durationMs));
    xml.writeAttribute(QStringLiteral("timestamp"),
                       r.started.toLocalTime().toString(Qt::ISODate).left(19));
    xml.writeAttribute(QStringLiteral("hostname"), hostname);

    xml.writeStartElement(QStringLiteral("properties"));
    const auto property = [&xml](const QString& key, const QString& value) {
      xml.writeEmptyElement(QStringLiteral("property"));
      xml.writeAttribute(QStringLiteral("name"), key);
      xml.writeAttribute(QStringLiteral("value"), XmlSafe(value));
    };
    // A missing serial or revision reads "unknown", while failure_code is written only when the
    // record has one.
    const QString unknown = QStringLiteral("unknown");
    property(QStringLiteral("station"), r.station);
    property(QStringLiteral("operator"), r.operatorName);
    property(QStringLiteral("test"), r.test);
    property(QStringLiteral("port"), r.port);
    // The socket is the port's index among the ports as given.
    property(QStringLiteral("socket"), QString::number(r.portIndex));
    property(QStringLiteral("round"), QString::number(r.round));
    property(QStringLiteral("serial"), r.serial.isEmpty() ? unknown : r.serial);
    property(QStringLiteral("revision"), r.revision.isEmpty() ? unknown : r.revision);
    property(QStringLiteral("outcome"), records::OutcomeName(r.outcome));
    if (!r.failureCode.isEmpty()) property(QStringLiteral("failure_code"), r.failureCode);
    for (const records::Measurement& m : r.measurements) property(PropertyName(m), m.ValueText());
    xml.writeEndElement();

    for (const records::StepResult& step : r.steps) {
      xml.writeStartElement(QStringLiteral("testcase"));
      xml.writeAttribute(QStringLiteral("name"), step.name);
      xml.writeAttribute(QStringLiteral("classname"), name);
      xml.writeAttribute(QStringLiteral("time"), Seconds(step.durationMs));
      // Skipped steps get a fixed message; Fail becomes a failure and every other non-Pass outcome
      // an error, each carrying the step's message.
      if (step.outcome == Outcome::Skipped) {
        xml.writeEmptyElement(QStringLiteral("skipped"));
        xml.writeAttribute(QStringLiteral("message"), QStringLiteral("not run"));
      } else if (step.outcome != Outcome::Pass) {
        const bool failure = step.outcome == Outcome::Fail;
        xml.writeEmptyElement(failure ? QStringLiteral("failure") : QStringLiteral("error"));
        xml.writeAttribute(QStringLiteral("message"), XmlSafe(step.message));
        // The type is the record's failure code, the same for whichever step failed.
        xml.writeAttribute(QStringLiteral("type"), r.failureCode);
      }
      xml.writeEndElement();
    }
    // The port's whole conversation is escaped like the other text and goes into the suite's
    // system-out.
    xml.writeTextElement(QStringLiteral("system-out"), XmlSafe(suite.conversation));
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  // A newline is added after the closing root tag.
  return bytes + '\n';
}

QString JunitReport::Write(const QString& path) const {
  const QByteArray xml = Xml();
  QSaveFile file(path);
  // Unbuffered, so a write the disk cuts short is seen at once; the next
  // one then fails with the system's reason (a full disk, a file too large).
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  // Loops until every byte is written, because a single write may take only part of the buffer.
  for (qsizetype done = 0; done < xml.size();) {
    const qint64 written = file.write(xml.constData() + done, xml.size() - done);
    // Not committed, the temporary file goes and `path` stays as it was.
    if (written <= 0) return file.errorString();
    done += written;
  }
  // commit renames the temporary file over path; on success the empty string is returned.
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace zel::cli
