// The runner's command line in memory: ports mapped as the window maps them,
// defaults, the waits, and what counts as bad usage.

#include "cli/command_line.h"

#include <QtTest>

using zel::cli::Command;
using zel::cli::CommandLine;
using zel::cli::ParseCommandLine;

// Each test slot is paired with a _data slot. The _data slot declares the columns and rows, and
// QtTest runs the matching slot once per row, where QFETCH reads that row's columns.
class UnitCliCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void ports_data();
  void ports();
  void waits_data();
  void waits();
  void commands();
};

void UnitCliCommandLine::ports_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QStringList>("given");
  QTest::addColumn<QList<int>>("numbers");
  QTest::addColumn<QStringList>("devices");

  // With no --port, one port is assumed: given as "COM1", number 1, and mapped through
  // ZELMORAN_COM1, which ports() sets to /dev/pts/101.
  QTest::newRow("default is COM1") << QStringList{"check"} << QStringList{"COM1"} << QList<int>{1}
                                   << QStringList{"/dev/pts/101"};
  // Ports keep the order given. "com12" matches in any case and maps through ZELMORAN_COM12; a
  // path is its own device with number 1; COM1 may repeat.
  QTest::newRow("COMn in any case, and a path")
      << QStringList{"--port", "com12", "--port", "/dev/ttyUSB3", "--port", "COM1", "check"}
      << QStringList{"com12", "/dev/ttyUSB3", "COM1"} << QList<int>{12, 1, 1}
      << QStringList{"/dev/pts/112", "/dev/ttyUSB3", "/dev/pts/101"};
  // COM0 and COMx are not taken as COM names, so each stays a device as written, with number 1 as
  // for a path.
  QTest::newRow("not a COM name: a path")
      << QStringList{"--port", "COM0", "--port", "COMx", "check"} << QStringList{"COM0", "COMx"}
      << QList<int>{1, 1} << QStringList{"COM0", "COMx"};
}

void UnitCliCommandLine::ports() {
  QFETCH(QStringList, args);
  QFETCH(QStringList, given);
  QFETCH(QList<int>, numbers);
  QFETCH(QStringList, devices);
  // The COMn-to-device mapping comes from the environment, so it is set before parsing; qputenv
  // changes the whole process, and the values stay set for later slots.
  qputenv("ZELMORAN_COM1", "/dev/pts/101");
  qputenv("ZELMORAN_COM12", "/dev/pts/112");
  // The parser expects an argv-style list, so the program name goes first.
  const CommandLine line = ParseCommandLine(QStringList{"zelmoran-cli"} + args);
  QCOMPARE(line.error, QString());
  QCOMPARE(line.ports.size(), given.size());
  for (int i = 0; i < given.size(); ++i) {
    QCOMPARE(line.ports[i].given, given[i]);
    QCOMPARE(line.ports[i].portNumber, numbers[i]);
    QCOMPARE(line.ports[i].device, devices[i]);
  }
}

void UnitCliCommandLine::waits_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("lineRate");
  QTest::addColumn<int>("timeoutMs");
  QTest::addColumn<int>("mmsTimeoutMs");

  QTest::newRow("defaults") << QStringList{"check"} << 9600 << 10000 << 120000;
  // --timeout is in seconds and may be fractional: 0.25 becomes 250 ms, while the MMS wait keeps
  // its 120000 default.
  QTest::newRow("fractions of a second")
      << QStringList{"--timeout", "0.25", "check"} << 9600 << 250 << 120000;
  // The MMS wait is at least the general wait: --timeout 200 gives 200000 ms, above 120000, so
  // both are 200000.
  QTest::newRow("a wait longer than the MMS outcome's")
      << QStringList{"--timeout", "200", "--rate", "115200", "check"} << 115200 << 200000 << 200000;
}

void UnitCliCommandLine::waits() {
  QFETCH(QStringList, args);
  QFETCH(int, lineRate);
  QFETCH(int, timeoutMs);
  QFETCH(int, mmsTimeoutMs);
  const CommandLine line = ParseCommandLine(QStringList{"zelmoran-cli"} + args);
  QCOMPARE(line.error, QString());
  QCOMPARE(line.job.lineRate, lineRate);
  QCOMPARE(line.job.timeoutMs, timeoutMs);
  QCOMPARE(line.job.mmsTimeoutMs, mmsTimeoutMs);
}

void UnitCliCommandLine::commands() {
  // Options precede the command word; "rate" takes the new rate, kept in switchTo.
  CommandLine line = ParseCommandLine({"zelmoran-cli", "--json", "rate", "115200"});
  QCOMPARE(line.error, QString());
  QVERIFY(line.json);
  QCOMPARE(line.job.command, Command::Rate);
  QCOMPARE(line.job.switchTo, 115200);

  // Without --identify or --repeat a job runs one round and has no JUnit path.
  line = ParseCommandLine({"zelmoran-cli", "at", "AT+CSQ"});
  QCOMPARE(line.job.command, Command::At);
  QCOMPARE(line.job.atCommand, QByteArray("AT+CSQ"));
  QVERIFY(!line.json);
  QVERIFY(!line.job.identify);
  QCOMPARE(line.job.Rounds(), 1);
  QCOMPARE(line.junitPath, QString());

  // A carriage return inside the AT argument is refused.
  line = ParseCommandLine({"zelmoran-cli", "at", "AT+X\r"});
  QVERIFY(line.error.contains("control character"));

  const QString report = QDir::tempPath() + "/report.xml";
  line =
      ParseCommandLine({"zelmoran-cli", "--identify", "--repeat", "3", "--junit", report, "check"});
  QCOMPARE(line.error, QString());
  QVERIFY(line.job.identify);
  QCOMPARE(line.job.repeat, 3);
  QCOMPARE(line.job.Rounds(), 3);
  QCOMPARE(line.junitPath, report);

  // A --junit path naming an existing folder is rejected.
  line = ParseCommandLine({"zelmoran-cli", "--junit", QDir::tempPath(), "check"});
  QVERIFY(line.error.contains("names a folder"));

  // --help is not an error: the result is informational and its text holds the usage, including
  // the send syntax.
  line = ParseCommandLine({"zelmoran-cli", "--help"});
  QVERIFY(line.informational);
  QVERIFY(line.text.contains("send PICTURE --to R[,R...] [--title T]"));
}

QTEST_GUILESS_MAIN(UnitCliCommandLine)
#include "unit_cli_command_line.moc"
