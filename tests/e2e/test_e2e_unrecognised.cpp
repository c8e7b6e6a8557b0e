// The module's unrecognised bytes through the real window against the
// simulated module: a line cut short shows after a quiet second; what is no
// complete line shows at once when a command is sent or the port closes; no
// byte shows twice.

#include "support/app_rig.h"
#include "support/expected.h"
#include "ui/monitor_box.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace zel;
using namespace zel::test;
namespace ex = zel::expected::monitor;

class E2eUnrecognisedTest : public QObject {
  Q_OBJECT

 private slots:
  void unknownReplyShowsAfterAQuietSecondOnce();
  void heldBytesShowWhenACommandGoesOut();
  void heldBytesShowWhenThePortCloses();

 private:
  // Starts the module without a banner, switches the display on, opens COM1.
  bool Ready(AppRig& rig) {
    if (!rig.Start({QStringLiteral("--no-banner")})) return false;
    rig.Window()
        .Monitor()
        ->ContextMenu()
        ->findChild<QAction*>(QStringLiteral("monitorUnrecognised"))
        ->trigger();
    return rig.OpenAndConfirmEchoOff();
  }
  // Makes the module say `text` and waits until the window has received all of it.
  bool Held(AppRig& rig, const QByteArray& text) {
    qsizetype received = 0;
    rig.SetTap([&received](uint8_t) { ++received; });
    rig.Say(text);
    const bool held = QTest::qWaitFor([&] { return received == text.size(); }, 5000);
    rig.SetTap({});
    return held;
  }
  QByteArray Shown(const QByteArray& escaped) {
    return zel::expected::Gbk(QStringLiteral("\r\n") + ex::kUnrecognisedMark) + escaped;
  }
};

void E2eUnrecognisedTest::unknownReplyShowsAfterAQuietSecondOnce() {
  AppRig rig;
  QVERIFY(Ready(rig));
  rig.Say("\r\n+CME ERROR: 10");  // its line end never comes
  QTRY_VERIFY_WITH_TIMEOUT(rig.Monitor().endsWith(Shown("\\x0D\\x0A+CME ERROR: 10")), 10000);
  // The connection test's query drops the line: nothing more to show.
  rig.Click(ActionButton::Test);
  QVERIFY(!rig.NextEvent("cmd AT+ESIMS?").isEmpty());
  QCOMPARE(rig.Monitor().count(zel::expected::Gbk(ex::kUnrecognisedMark)), 1);
  QCOMPARE(rig.Monitor().count("+CME ERROR: 10"), 1);  // not logged as a reply as well
}

void E2eUnrecognisedTest::heldBytesShowWhenACommandGoesOut() {
  AppRig rig;
  QVERIFY(Ready(rig));
  QVERIFY(Held(rig, QByteArray("\x01junk\x80", 6)));
  rig.Click(ActionButton::Test);
  QVERIFY2(rig.Monitor().endsWith(Shown("\\x01junk\\x80") + zel::expected::PcLabel() +
                                  "AT+ESIMS?\r\n"),
           rig.Monitor().right(120).toHex(' ').constData());
}

void E2eUnrecognisedTest::heldBytesShowWhenThePortCloses() {
  AppRig rig;
  QVERIFY(Ready(rig));
  QVERIFY(Held(rig, "noise"));
  QVERIFY(rig.ClosePort());
  QVERIFY(rig.Monitor().endsWith(Shown("noise")));
  QCOMPARE(rig.Monitor().count(zel::expected::Gbk(ex::kUnrecognisedMark)), 1);
}

QTEST_MAIN(E2eUnrecognisedTest)
#include "test_e2e_unrecognised.moc"
