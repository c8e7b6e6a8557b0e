// The records and the JUnit report made from a port's events, as the runner
// makes them (RecordBook, then JunitReport), written to a file and read back
// by Python's XML parser: for each way a job ends, the steps as test cases,
// the failure or error on the step it ended in with its stable failure code,
// the steps that did not run skipped; the measurements and the identity as
// the suite's properties; text no XML can carry made safe; and every rule
// the strict schemas set (support/junit_rules.h).

#include "cli/junit_report.h"
#include "cli/record_book.h"
#include "support/junit_rules.h"
#include "support/xml_tree.h"

#include <QTemporaryDir>
#include <QtTest>

using zel::cli::Command;
using zel::cli::JobRequest;
using zel::cli::JunitReport;
using zel::cli::PortEvent;
using zel::cli::RecordBook;
using zel::test::XmlElement;

namespace {

// "sim" or "sim:false" (its ok field), or "measurement:STEP:NAME:VALUE[:UNIT]".
PortEvent Event(const QString& shorthand) {
  // The string is split on ':'. A measurement must have at least four parts, since parts[1] to
  // parts[3] are read without a size check.
  const QStringList parts = shorthand.split(':');
  PortEvent event;
  event.name = parts[0];
  // Every event's text is its name plus " said", so "open" gives "open said"; the system-out check
  // at the end relies on this.
  event.text = parts[0] + " said";
  if (event.name == "measurement") {
    // "measurement:signal:signal:23:rssi" gives step "signal", name "signal", value 23.0 and unit
    // "rssi"; with only four parts no unit field is set.
    event.fields = {{"step", parts[1]}, {"name", parts[2]}, {"value", parts[3].toDouble()}};
    if (parts.size() > 4) event.fields.insert("unit", parts[4]);
  } else if (parts.size() > 1) {
    // Only the literal "true" gives ok true; "false" or any other word gives false, and a bare
    // name carries no ok field.
    event.fields.insert("ok", parts[1] == "true");
  }
  return event;
}

}  // namespace

class UnitCliJunitReport : public QObject {
  Q_OBJECT

 private slots:
  void outcomes_data();
  void outcomes();
};

void UnitCliJunitReport::outcomes_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QStringList>("events");
  QTest::addColumn<int>("exitCode");  // -1: no result came (interrupted)
  QTest::addColumn<QString>("reason");
  // Each test case: "name", "name:skipped", or "name:failure|error:type:message".
  QTest::addColumn<QStringList>("cases");
  QTest::addColumn<QString>("outcome");

  const int check = int(Command::Check);
  // A passing check: five steps, each a test case without children, plus two measurements that
  // become suite properties.
  QTest::newRow("passed") << check
                          << QStringList{"open",
                                         "measurement:open:duration:0.012:s",
                                         "echo-off",
                                         "sim:true",
                                         "registration:true",
                                         "measurement:signal:signal:23:rssi",
                                         "signal:true"}
                          << 0 << "signal normal"
                          << QStringList{"open", "echo-off", "sim", "registration", "signal"}
                          << "pass";
  // When sim reports not ok, that case carries a failure of type sim-missing with the reason as
  // message, and the remaining check steps are skipped.
  QTest::newRow("no SIM card") << check << QStringList{"open", "echo-off", "sim:false"} << 1
                               << "no SIM"
                               << QStringList{"open", "echo-off", "sim:failure:sim-missing:no SIM",
                                              "registration:skipped", "signal:skipped"}
                               << "fail";
  QTest::newRow("signal too weak")
      << check << QStringList{"open", "echo-off", "sim:true", "registration:true", "signal:false"}
      << 1 << "signal abnormal"
      << QStringList{"open", "echo-off", "sim", "registration",
                     "signal:failure:signal-low:signal abnormal"}
      << "fail";
  // Exit code 4 after only "open": the error lands on the step after the last one seen, echo-off,
  // with type timeout.
  QTest::newRow("a silent module")
      << check << QStringList{"open"} << 4 << "no reply within 1 s"
      << QStringList{"open", "echo-off:error:timeout:no reply within 1 s", "sim:skipped",
                     "registration:skipped", "signal:skipped"}
      << "timeout";
  // With no events and exit code 3, the error lands on the first step, open, with type
  // open-failed.
  QTest::newRow("the port did not open")
      << check << QStringList{} << 3 << "cannot open"
      << QStringList{"open:error:open-failed:cannot open", "echo-off:skipped", "sim:skipped",
                     "registration:skipped", "signal:skipped"}
      << "error";
  // Exit code 3 after sim ran: the error goes to registration, the next step, with type port-lost.
  QTest::newRow("the port lost") << check << QStringList{"open", "echo-off", "sim:true"} << 3
                                 << "disconnected"
                                 << QStringList{"open", "echo-off", "sim",
                                                "registration:error:port-lost:disconnected",
                                                "signal:skipped"}
                                 << "error";
  // With no result, EndInterrupted puts an error of type interrupted on the next step, and the
  // outcome property is aborted.
  QTest::newRow("interrupted before its result")
      << check << QStringList{"open"} << -1 << ""
      << QStringList{"open", "echo-off:error:interrupted:interrupted", "sim:skipped",
                     "registration:skipped", "signal:skipped"}
      << "aborted";
  // A send job has its own steps: the upload events make one upload case, and mms-failed gives a
  // failure on the mms step.
  QTest::newRow("the MMS failed") << int(Command::Send)
                                  << QStringList{"open",       "echo-off", "upload-start",
                                                 "upload-end", "uploaded", "mms-ordered",
                                                 "mms-failed"}
                                  << 1 << "MMS failed"
                                  << QStringList{"open", "echo-off", "upload",
                                                 "mms:failure:mms-failed:MMS failed"}
                                  << "fail";
  // The reason mixes a 0x01 byte, XML specials and a lone surrogate (0xd800). After the round trip
  // 0x01 reads as the text \x01, the specials come back unchanged, and the surrogate becomes
  // U+FFFD.
  QTest::newRow("bytes XML cannot carry")
      << int(Command::At) << QStringList{"open", "echo-off"} << 1
      << QString("a\x01<&>\"b") + QChar(0xd800) + "c"
      << QStringList{"open", "echo-off",
                     QString("at:failure:at-error:a\\x01<&>\"b") + QChar(0xfffd) + "c"}
      << "fail";
}

void UnitCliJunitReport::outcomes() {
  QFETCH(int, command);
  QFETCH(QStringList, events);
  QFETCH(int, exitCode);
  QFETCH(QString, reason);
  QFETCH(QStringList, cases);
  QFETCH(QString, outcome);

  JobRequest job;
  job.command = Command(command);
  JunitReport report("zelmoran-cli test", {"COM7"}, false);
  QList<zel::records::UnitRecord> made;
  // The book takes the run's labels, the job and the port list, and calls the lambda for each
  // finished record. The lambda keeps the record and adds it, with its conversation text, to the
  // report.
  RecordBook book({"run", "station 9", "张三"}, job, {"COM7"},
                  [&](const zel::records::UnitRecord& record, const QString& conversation) {
                    made << record;
                    report.Add(record, conversation);
                  });
  for (const QString& shorthand : events) book.Take(Event(shorthand));
  if (exitCode >= 0) {
    PortEvent result = PortEvent::Result(0, exitCode, reason);
    // 1234 ms elapsed is what the suite's time attribute "1.234" is checked against.
    result.elapsedMs = 1234;
    book.Take(result);
  } else {
    book.EndInterrupted();
  }
  // One job on one port makes exactly one record, whether it ended with a result or was
  // interrupted.
  QCOMPARE(made.size(), 1);
  QTemporaryDir dir;
  const QString path = dir.filePath("report.xml");
  // Write returns an empty string on success and a message otherwise, so the comparison shows any
  // error.
  QCOMPARE(report.Write(path), QString());

  QString error;
  // The file is read back from disk, so the checks see the XML as written.
  const XmlElement root = zel::test::ReadXml(path, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  // Each broken schema rule is one line in the list, and all of them are printed if any appear.
  const QStringList problems = zel::test::JunitRuleProblems(root);
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  QCOMPARE(root.attributes.value("name"), QString("zelmoran-cli test"));
  QCOMPARE(root.ChildTags(), QStringList{"testsuite"});
  const XmlElement suite = root.First("testsuite");
  QCOMPARE(suite.attributes.value("name"), QString("COM7"));
  // Only a job with a result has an elapsed time to check.
  if (exitCode >= 0) QCOMPARE(suite.attributes.value("time"), QString("1.234"));
  QStringList got;
  // Each test case is flattened into the same shorthand as the cases column: its name, then each
  // child's tag, plus type and message for anything but skipped.
  for (const XmlElement& testCase : suite.All("testcase")) {
    QCOMPARE(testCase.attributes.value("classname"), QString("COM7"));
    QString line = testCase.attributes.value("name");
    for (const XmlElement& child : testCase.children) {
      line += ':' + child.tag;
      if (child.tag != "skipped")
        line += ':' + child.attributes.value("type") + ':' + child.attributes.value("message");
    }
    got << line;
  }
  QCOMPARE(got, cases);
  QMap<QString, QString> properties;
  // Properties are gathered by name; a repeated name keeps its last value.
  for (const XmlElement& p : suite.First("properties").All("property"))
    properties[p.attributes.value("name")] = p.attributes.value("value");
  QCOMPARE(properties.value("station"), QString("station 9"));
  QCOMPARE(properties.value("operator"), QString("张三"));
  QCOMPARE(properties.value("port"), QString("COM7"));
  QCOMPARE(properties.value("socket"), QString("0"));
  // No identity events were given, so the serial stays unknown.
  QCOMPARE(properties.value("serial"), QString("unknown"));
  QCOMPARE(properties.value("outcome"), outcome);
  // Only the passing row has measurements: value 23 with unit rssi shows as "23 rssi", and the
  // open duration 0.012 s is both a property and the open case's time.
  if (QTest::currentDataTag() == QLatin1String("passed")) {
    QCOMPARE(properties.value("signal"), QString("23 rssi"));
    QCOMPARE(properties.value("open.duration"), QString("0.012 s"));
    QCOMPARE(suite.First("testcase").attributes.value("time"), QString("0.012"));
    QVERIFY(!properties.contains("failure_code"));
  }
  // System-out starts with the port name and the first event's text; with no events it starts with
  // "COM7: failed (3)", which carries that row's exit code 3.
  QVERIFY(suite.First("system-out")
              .text.startsWith(events.isEmpty() ? "COM7: failed (3)" : "COM7: open said\n"));
}

QTEST_GUILESS_MAIN(UnitCliJunitReport)
#include "unit_cli_junit_report.moc"
