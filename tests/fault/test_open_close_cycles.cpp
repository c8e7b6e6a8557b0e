// A thousand opens and closes of the port through the open/close button,
// against the simulated module: every open must give back what it took —
// descriptors, threads and QSerialPort's lock file — and the line must still
// work at the end.

#include "fault_support.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;
using zel::ui::ControlState;

namespace {

// What a failed check leaves to read: the monitor since the cycle's open and
// the module's last events.
QByteArray Account(AppRig& rig, qsizetype monitorFrom, int cycle) {
  QByteArray text = "cycle " + QByteArray::number(cycle) + "\nmonitor: ";
  for (char c : expected::Shown(rig.Monitor().mid(monitorFrom)).toUtf8()) {
    if (c == '\r') text += "\\r";
    else if (c == '\n') text += "\\n";
    else text += c;
  }
  text += "\nmodule:";
  const QList<QByteArray>& events = rig.Sim().Events();
  for (qsizetype i = std::max<qsizetype>(0, events.size() - 40); i < events.size(); ++i) {
    text += " | " + events[i];
  }
  return text;
}

}  // namespace

class OpenCloseCyclesTest : public QObject {
  Q_OBJECT
 private slots:
  void thousandCyclesLeaveNothingBehind();
};

void OpenCloseCyclesTest::thousandCyclesLeaveNothingBehind() {
  constexpr int kCycles = 1000;
  constexpr int kCheckEvery = 100;  // these cycles wait for the module's answer

  AppRig rig;
  QVERIFY(rig.Start());
  const QString device = rig.Sim().Device();
  QVERIFY(!LockFileLeftFor(device));

  JoinQtPoolThreads();
  const int fdsBefore = OpenDescriptorCount();
  const int threadsBefore = ThreadCount();
  const QByteArray held = "before " + HeldAccount();

  QElapsedTimer clock;
  clock.start();
  int lockSeenWhileOpen = 0;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    if (cycle % kCheckEvery == 0) {
      // Opened, and the module heard the echo-off command and answered it.
      const qsizetype monitorFrom = rig.Monitor().size();
      QVERIFY2(rig.OpenAndConfirmEchoOff(), Account(rig, monitorFrom, cycle).constData());
      if (LockFileLeftFor(device)) ++lockSeenWhileOpen;
    } else {
      rig.ClickToggle();
      QVERIFY2(rig.InState(ControlState::PortOpen),
               qPrintable(QStringLiteral("cycle %1").arg(cycle)));
    }
    rig.ClickToggle();
    QVERIFY(rig.InState(ControlState::PortClosed));
    QVERIFY(!rig.app().Port().IsOpen());
    // The module's event lines must not pile up in the pipe.
    if (cycle % 50 == 0) rig.Sim().Events();
  }
  const qint64 elapsed = clock.elapsed();
  QTest::qWait(50);  // let anything posted by the last close run
  JoinQtPoolThreads();

  qInfo("%d open/close cycles in %lld ms; descriptors %d -> %d, threads %d -> %d", kCycles, elapsed,
        fdsBefore, OpenDescriptorCount(), threadsBefore, ThreadCount());
  QVERIFY2(OpenDescriptorCount() == fdsBefore && ThreadCount() == threadsBefore,
           (held + "\nnow " + HeldAccount()).constData());
  QVERIFY2(!LockFileLeftFor(device), qPrintable(SerialLockFiles().join(QLatin1Char(' '))));
  // The lock is really taken while the port is open, so its absence now means
  // something.
  QCOMPARE(lockSeenWhileOpen, kCycles / kCheckEvery);

  // The port still works after all that.
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickToggle();
  QVERIFY(rig.InState(ControlState::PortClosed));
}

QTEST_MAIN(OpenCloseCyclesTest)
#include "test_open_close_cycles.moc"
