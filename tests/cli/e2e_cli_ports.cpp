// One job on several simulated modules at once: each port ends on its own,
// with its own result; one silent, hung-up or SIM-less module neither holds
// up nor changes another's; the highest exit code wins; SIGINT and SIGTERM
// close every port at once and write nothing more.

#include "support/cli_expected.h"
#include "support/cli_rig.h"
#include "support/xml_tree.h"

#include <QtTest>

#include <csignal>

using zel::test::CliProcess;
using zel::test::PictureBytes;
using zel::test::RecordedModule;
using zel::test::WriteFile;
namespace expected = zel::test::cli;
using zel::test::cli::Failed;
using zel::test::cli::Ok;

class E2eCliPorts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void checkOnThreeModules();
  void sendOnThreeModules();
  void silentModuleHoldsNoOneUp_data();
  void silentModuleHoldsNoOneUp();

 private:
  QTemporaryDir dir_;
};

// A healthy module, a silent one and one without a SIM: exit 4, the highest.
void E2eCliPorts::checkOnThreeModules() {
  RecordedModule healthy(dir_, "check-healthy"), silent(dir_, "check-silent"),
      noSim(dir_, "check-nosim");
  QVERIFY(healthy.Start({"--no-banner"}));
  QVERIFY(silent.Start({"--silent"}));
  QVERIFY(noSim.Start({"--no-banner", "--no-sim"}));
  CliProcess cli;
  QVERIFY(cli.Run({"--timeout", "1", "--port", healthy.Device(), "--port", silent.Device(),
                   "--port", noSim.Device(), "check"}));
  QCOMPARE(cli.ExitCode(), 4);
  const QStringList start = expected::Opened();
  QCOMPARE(cli.LinesOf(healthy.Device()),
           (start + QStringList{expected::SimPresent(), expected::Registered(),
                                expected::SignalNormal(), Ok(expected::SignalNormal())}));
  QCOMPARE(cli.LinesOf(silent.Device()),
           (QStringList{expected::Connected(),
                        Failed(4, "no reply within 1 s (awaiting the echo-off confirmation)")}));
  QCOMPARE(cli.LinesOf(noSim.Device()),
           (start + QStringList{expected::SimAbsent(), Failed(1, expected::SimAbsent())}));
  QCOMPARE(healthy.Received(), expected::EchoOffCommand() + expected::ConnectionTestQueries());
  QCOMPARE(silent.Received(), expected::EchoOffCommand());
}

// A healthy module, a silent one and one that hangs up mid-upload.
void E2eCliPorts::sendOnThreeModules() {
  const QByteArray picture = PictureBytes(12000);
  const QString path = WriteFile(dir_, "three.jpg", picture);
  RecordedModule healthy(dir_, "send-healthy"), silent(dir_, "send-silent"),
      hangUp(dir_, "send-hangup");
  QVERIFY(healthy.Start({"--no-banner"}));
  QVERIFY(silent.Start({"--silent"}));
  QVERIFY(hangUp.Start({"--no-banner", "--hangup-after", "5000"}));
  CliProcess cli;
  QVERIFY(cli.Run({"--timeout", "1", "--port", healthy.Device(), "--port", silent.Device(),
                   "--port", hangUp.Device(), "send", path, "--to", "10086"}));
  QCOMPARE(cli.ExitCode(), 4);
  QCOMPARE(cli.LinesOf(healthy.Device()).last(), Ok(expected::MmsSent()));
  QCOMPARE(healthy.Picture(), picture);
  QCOMPARE(healthy.Received(), expected::EchoOffCommand() + expected::UploadStartCommand() +
                                   picture + expected::UploadEndCommand() +
                                   expected::MmsSendPrefix() + "10086\r\n");
  QCOMPARE(cli.LinesOf(silent.Device()).last(),
           Failed(4, "no reply within 1 s (awaiting the echo-off confirmation)"));
  QCOMPARE(cli.LinesOf(hangUp.Device()).last(), Failed(3, expected::Disconnected()));
}

void E2eCliPorts::silentModuleHoldsNoOneUp_data() {
  QTest::addColumn<int>("signal");
  QTest::newRow("SIGINT") << int(SIGINT);
  QTest::newRow("SIGTERM") << int(SIGTERM);
}

// The healthy port's whole send ends while the silent one still waits (for
// a minute); the interrupt then closes the silent port at once, and the
// runner exits 130 without another line. Its report is written all the
// same: the healthy port passed, the silent one was interrupted.
void E2eCliPorts::silentModuleHoldsNoOneUp() {
  QFETCH(int, signal);
  const QString path = WriteFile(dir_, "independent.jpg", PictureBytes(4000));
  RecordedModule healthy(dir_, QStringLiteral("indep-healthy-") + QTest::currentDataTag());
  RecordedModule silent(dir_, QStringLiteral("indep-silent-") + QTest::currentDataTag());
  QVERIFY(healthy.Start({"--no-banner"}));
  QVERIFY(silent.Start({"--silent"}));
  const QString report =
      dir_.filePath(QStringLiteral("interrupted-") + QTest::currentDataTag() + ".xml");
  CliProcess cli;
  cli.Start({"--timeout", "60", "--junit", report, "--port", silent.Device(), "--port",
             healthy.Device(), "send", path, "--to", "10086"});
  QVERIFY(cli.WaitForLine(healthy.Device() + ": " + Ok(expected::MmsSent()), 30000));
  QCOMPARE(cli.Process().state(), QProcess::Running);
  // The silent port's first line comes once its echo-off is written. Its
  // thread may still be short of that when the healthy port is done (under
  // ThreadSanitizer it can be held for seconds), and the interrupt must find
  // it waiting for the answer.
  QVERIFY(cli.WaitForLine(silent.Device() + ": " + expected::Connected(), 30000));
  QVERIFY(silent.Sim().WaitForEvent("open"));
  const qsizetype printed = cli.Lines().size();

  ::kill(static_cast<pid_t>(cli.Process().processId()), signal);
  QVERIFY(cli.Finish(10000));
  QCOMPARE(cli.ExitCode(), 130);
  QCOMPARE(cli.Lines().size(), printed);
  QVERIFY(silent.Sim().WaitForEvent("close"));
  QCOMPARE(silent.Received(), expected::EchoOffCommand());

  QString error;
  const zel::test::XmlElement root = zel::test::ReadXml(report, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(root.attributes.value("errors"), QString("1"));
  const QList<zel::test::XmlElement> suites = root.All("testsuite");
  QCOMPARE(suites.size(), 2);
  // The silent port was waiting for its echo-off when the interrupt came.
  QCOMPARE(suites[0].attributes.value("name"), silent.Device());
  const zel::test::XmlElement waiting = suites[0].All("testcase").value(1);
  QCOMPARE(waiting.attributes.value("name"), QString("echo-off"));
  QCOMPARE(waiting.First("error").attributes.value("message"), QString("interrupted"));
  QCOMPARE(waiting.First("error").attributes.value("type"), QString("interrupted"));
  QCOMPARE(suites[1].attributes.value("name"), healthy.Device());
  QCOMPARE(suites[1].attributes.value("failures"), QString("0"));
  QCOMPARE(suites[1].attributes.value("errors"), QString("0"));
  QCOMPARE(suites[1].attributes.value("tests"), QString("4"));  // open, echo-off, upload, mms
}

QTEST_GUILESS_MAIN(E2eCliPorts)
#include "e2e_cli_ports.moc"
