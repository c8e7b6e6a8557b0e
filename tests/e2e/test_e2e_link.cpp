// The line itself, through the real window and the simulated module: what
// opening COM1 puts on the wire, and what is left after the module hangs up.

#include "support/app_rig.h"
#include "support/cpu_time.h"
#include "support/expected.h"
#include "support/monitor_text.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using zel::test::AppRig;
using zel::test::Replied;
using zel::test::Sent;
using zel::ui::ControlState;

class E2eLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void openingSendsExactlyTheEchoOffCommand_data();
  void openingSendsExactlyTheEchoOffCommand();
  void moduleHangUpLeavesTheWindowClosedAndIdle();
};

void E2eLinkTest::openingSendsExactlyTheEchoOffCommand_data() {
  QTest::addColumn<bool>("banner");
  QTest::addColumn<QByteArray>("received");
  QTest::addColumn<QByteArray>("monitor");

  const QByteArray echoOff = zel::expected::kEchoOff.toByteArray();
  const QByteArray echoedOk =
      zel::expected::GprsLabelBreak() + zel::expected::kEchoOffConfirmed.toByteArray();
  QTest::newRow("module already up") << false << echoOff << Sent(echoOff) + echoedOk;
  // The module is still starting when the open's echo-off comes and takes
  // no notice of it; its banner sets off the echo-off again, which it
  // confirms with the echo.
  QTest::newRow("module announces itself")
      << true << echoOff + echoOff
      << Sent(echoOff) + Replied("\r\n" + zel::expected::kBanner.toByteArray()) + Sent(echoOff) +
             echoedOk;
}

void E2eLinkTest::openingSendsExactlyTheEchoOffCommand() {
  QFETCH(bool, banner);
  QFETCH(QByteArray, received);
  QFETCH(QByteArray, monitor);

  AppRig rig;
  QVERIFY(rig.Start(banner ? QStringList{} : QStringList{"--no-banner"}));
  QCOMPARE(rig.Window().PortBox()->currentText(), QStringLiteral("COM1"));
  QVERIFY(rig.OpenPort());
  // The echo-off goes out a moment after the open.
  QTRY_VERIFY(rig.Monitor().startsWith(Sent(zel::expected::kEchoOff)));

  if (banner) {
    QCOMPARE(rig.NextEvent("starting"), QByteArray("starting 6"));
    QVERIFY(!rig.NextEvent("banner").isEmpty());
  }
  QVERIFY(!rig.NextEvent("cmd ATE0").isEmpty());
  QTRY_COMPARE(rig.Monitor(), monitor);
  QCOMPARE(rig.Status(), zel::expected::StatusEchoOff());

  QVERIFY(rig.ClosePort());
  QCOMPARE(rig.Recorded(), received);
}

void E2eLinkTest::moduleHangUpLeavesTheWindowClosedAndIdle() {
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner"}));
  QVERIFY(rig.OpenAndConfirmEchoOff());

  rig.Sim().Command("hangup");
  QVERIFY(!rig.NextEvent("hangup").isEmpty());
  QTRY_COMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));
  QCOMPARE(rig.Status(), zel::expected::StatusDisconnected());
  QCOMPARE(rig.Window().ToggleButton()->text(), zel::expected::Shown(zel::expected::CaptionOpen()));
  QVERIFY(!rig.app().Port().IsOpen());

  const double share = zel::test::CpuShareWhileIdle(5000);
  qInfo("CPU share over 5 s after the hang-up: %.4f", share);
  QVERIFY2(share < 0.05, qPrintable(QString::number(share)));
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));

  // The module comes back as a new device: the port was released cleanly
  // and the next open talks to it.
  const QByteArray device = rig.NextEvent("device ");
  QVERIFY(!device.isEmpty());
  qputenv("ZELMORAN_COM1", device.mid(7));
  QVERIFY(rig.OpenAndConfirmEchoOff());
}

QTEST_MAIN(E2eLinkTest)
#include "test_e2e_link.moc"
