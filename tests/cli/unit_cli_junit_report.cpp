// The JUnit report from the events a port hands on, written to a file and
// read back by Python's XML parser: each outcome as its element and type,
// text no XML can carry (a module's stray control bytes) made safe, and a
// port interrupted before its result.

#include "cli/junit_report.h"
#include "support/xml_tree.h"

#include <QTemporaryDir>
#include <QtTest>

using zel::cli::JunitReport;
using zel::cli::PortEvent;
using zel::test::XmlElement;

class UnitCliJunitReport : public QObject {
  Q_OBJECT

 private slots:
  void outcomes_data();
  void outcomes();
};

void UnitCliJunitReport::outcomes_data() {
  QTest::addColumn<int>("exitCode");  // -1: no result came (interrupted)
  QTest::addColumn<QString>("reason");
  QTest::addColumn<QString>("element");  // failure, error, or none
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("message");

  QTest::newRow("passed") << 0 << "signal normal"
                          << ""
                          << ""
                          << "";
  QTest::newRow("module failure") << 1 << "ERROR"
                                  << "failure"
                                  << "module"
                                  << "ERROR";
  QTest::newRow("bad input") << 2 << "the picture could not be read"
                             << "error"
                             << "input"
                             << "the picture could not be read";
  QTest::newRow("port lost") << 3 << "lost"
                             << "error"
                             << "port"
                             << "lost";
  QTest::newRow("timeout") << 4 << "no reply within 1 s"
                           << "error"
                           << "timeout"
                           << "no reply within 1 s";
  QTest::newRow("interrupted before its result") << -1 << ""
                                                 << "error"
                                                 << "interrupted"
                                                 << "interrupted";
  QTest::newRow("bytes XML cannot carry")
      << 1 << QString("a\x01<&>\"b") + QChar(0xd800) + "c"
      << "failure"
      << "module" << QString("a\\x01<&>\"b") + QChar(0xfffd) + "c";
}

void UnitCliJunitReport::outcomes() {
  QFETCH(int, exitCode);
  QFETCH(QString, reason);
  QFETCH(QString, element);
  QFETCH(QString, type);
  QFETCH(QString, message);

  JunitReport report("zelmoran-cli at", {"COM7"});
  PortEvent opened;
  opened.name = "open";
  opened.text = "opened";
  report.Take(opened);
  if (exitCode >= 0) {
    PortEvent result = PortEvent::Result(0, exitCode, reason);
    result.elapsedMs = 1234;
    report.Take(result);
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("report.xml");
  QCOMPARE(report.Write(path), QString());

  QString error;
  const XmlElement suite = zel::test::ReadXml(path, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(suite.attributes.value("name"), QString("zelmoran-cli at"));
  QCOMPARE(suite.attributes.value("tests"), QString("1"));
  QCOMPARE(suite.attributes.value("failures"), QString(element == "failure" ? "1" : "0"));
  QCOMPARE(suite.attributes.value("errors"), QString(element == "error" ? "1" : "0"));
  const XmlElement testCase = suite.First("testcase");
  QCOMPARE(testCase.attributes.value("name"), QString("COM7"));
  QCOMPARE(testCase.attributes.value("time"), QString(exitCode >= 0 ? "1.234" : "0.000"));
  QCOMPARE(testCase.attributes.value("status"), QString(element.isEmpty() ? "run" : "fail"));
  QCOMPARE(testCase.ChildTags(),
           element.isEmpty() ? QStringList{"system-out"} : (QStringList{element, "system-out"}));
  if (!element.isEmpty()) {
    QCOMPARE(testCase.First(element).attributes.value("type"), type);
    QCOMPARE(testCase.First(element).attributes.value("message"), message);
  }
  QVERIFY(testCase.First("system-out").text.startsWith("COM7: opened\n"));
}

QTEST_GUILESS_MAIN(UnitCliJunitReport)
#include "unit_cli_junit_report.moc"
