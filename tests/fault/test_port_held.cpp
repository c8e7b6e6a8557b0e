// Two programs, one port: a second Zelmoran (a real process) holds COM1, so
// this one's open fails with the box that names the holder; once the holder
// dies by SIGKILL — no chance to clean up, its lock file stays behind — the
// port opens again.

#include "fault_support.h"
#include "support/expected.h"
#include "support/gui_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace zel;
using namespace zel::test;
using zel::ui::ControlState;

class PortHeldTest : public QObject {
  Q_OBJECT
 private slots:
  void secondInstanceIsRefusedUntilTheFirstIsKilled();
};

void PortHeldTest::secondInstanceIsRefusedUntilTheFirstIsKilled() {
  ModsimProcess sim;
  QVERIFY(sim.Start({QStringLiteral("--no-banner")}));
  qputenv("ZELMORAN_COM1", sim.Device().toLocal8Bit());

  QProcess first;
  first.setProgram(qEnvironmentVariable("ZEL_BUILD_DIR") +
                   QStringLiteral("/tests/zel-fault-instance"));
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start();
  QVERIFY(first.waitForStarted(5000));
  QByteArray said;
  QElapsedTimer clock;
  clock.start();
  while (!said.contains('\n') && clock.elapsed() < 10000) {
    first.waitForReadyRead(100);
    said += first.readAllStandardOutput();
  }
  // Should the first not get the port, say what had become of the module's device.
  const QString device =
      QStringLiteral("the module %1, its device %2 %3")
          .arg(sim.Process().state() == QProcess::Running ? "running" : "ended", sim.Device(),
               QFileInfo::exists(sim.Device()) ? "present" : "missing");
  QVERIFY2(said == "open\n", (said + "; " + device.toUtf8()).constData());
  QVERIFY(sim.WaitForEvent("cmd ATE0"));

  App app;
  app.Show();
  ui::MainWindow& window = app.Window();
  {
    ModalDismisser dismisser;
    QTest::mouseClick(window.ToggleButton(), Qt::LeftButton);  // returns once the box is gone
    QCOMPARE(dismisser.texts.size(), 1);
    const QStringList parts = dismisser.texts.first().split(QLatin1Char('|'));
    QCOMPARE(parts.value(0), expected::Shown(expected::OpenFailedTitle()));
    QCOMPARE(parts.value(1), expected::Shown(expected::OpenFailed()));
    // The reason names the holder: its PID and its command line.
    QCOMPARE(parts.value(2),
             expected::open_failure::kHeldBy.arg(1).arg(sim.Device(),
                                                        QString::number(first.processId()),
                                                        first.program()));
  }
  QCOMPARE(ui::ReadControlState(window), std::optional(ControlState::PortClosed));
  QVERIFY(!app.Port().IsOpen());

  // Killed outright: the holder cannot remove its lock file.
  ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
  QVERIFY(first.waitForFinished(5000));
  QCOMPARE(first.exitStatus(), QProcess::CrashExit);
  QVERIFY(sim.WaitForEvent("close"));
  QVERIFY2(LockFileLeftFor(sim.Device()), "the killed holder's lock file stays behind");

  {
    ModalDismisser dismisser;
    QTest::mouseClick(window.ToggleButton(), Qt::LeftButton);
    QVERIFY2(dismisser.texts.isEmpty(), qPrintable(dismisser.texts.join(QLatin1Char('\n'))));
  }
  QCOMPARE(ui::ReadControlState(window), std::optional(ControlState::PortOpen));
  QVERIFY(sim.WaitForEvent("cmd ATE0"));
  QTRY_COMPARE(window.StatusCaption(), expected::StatusEchoOff());

  QTest::mouseClick(window.ToggleButton(), Qt::LeftButton);
  QCOMPARE(ui::ReadControlState(window), std::optional(ControlState::PortClosed));
  QVERIFY(!LockFileLeftFor(sim.Device()));
}

QTEST_MAIN(PortHeldTest)
#include "test_port_held.moc"
