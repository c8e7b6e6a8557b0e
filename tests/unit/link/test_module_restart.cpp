// The banner means the module restarted: what it said before goes with the
// banner to the monitor, the commands it had echoed or begun to answer are
// dropped, and one it had said nothing of is kept only when the restarted
// module echoes it first.

#include "dialogue_rig.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;

class ModuleRestartTest : public QObject {
  Q_OBJECT
 private slots:
  // The banner means a restart: what was said before it goes with it to
  // the monitor, every command the module had echoed or begun to answer is
  // dropped, and the echo-off follows a moment later.
  void bannerForgetsTheCommandsItHadEchoed() {
    DialogueRig rig;
    rig.dialogue.SwitchEchoOff();
    rig.Feed("ATE0\r\n\r\n+EIND: 128  ready!\r\n");
    QCOMPARE(rig.Channel().PendingCount(), 0);
    QCOMPARE(rig.Appends(),
             (QByteArrayList{Sent("ATE0\r\n"), Replied("ATE0\r\n\r\n+EIND: 128  ready!")}));
    rig.Feed("\r\nOK\r\n");
    QCOMPARE(rig.events.Notices(), QByteArrayList{"notice other: OK"});
    QCOMPARE(rig.panel.statuses, QByteArrayList{});
    QTRY_COMPARE(rig.Writes(), (QByteArrayList{"ATE0\r\n", "ATE0\r\n"}));
  }

  // A command the module had said nothing of when its banner came may have
  // crossed the banner on the line: the module that is up again echoes it
  // first when it heard it, and answers it. Without that echo it was lost,
  // and the answer that looks like its own is no longer taken for it.
  void commandBeforeTheBannerKeptOnlyByItsEcho_data() {
    QTest::addColumn<QByteArray>("module");  // after the banner
    QTest::addColumn<QByteArrayList>("answers");
    QTest::addColumn<QByteArrayList>("notices");
    QTest::newRow("echoed: heard after the restart")
        << QByteArray("AT+CSQ\r\n\r\n+CSQ: 20,0\r\n\r\nOK\r\n")
        << QByteArrayList{"AT+CSQ\r\n\r\n+CSQ: 20,0\r\n\r\nOK\r\n"} << QByteArrayList{};
    QTest::newRow("not echoed: lost with the restart")
        << QByteArray("\r\n+CSQ: 20,0\r\n\r\nOK\r\n") << QByteArrayList{}
        << QByteArrayList{"notice other: +CSQ: 20,0", "notice other: OK"};
    QTest::newRow("another line first: lost with the restart")
        << QByteArray("\r\nRING\r\nAT+CSQ\r\n\r\n+CSQ: 20,0\r\n\r\nOK\r\n") << QByteArrayList{}
        << QByteArrayList{"notice RING: RING", "notice other: AT+CSQ", "notice other: +CSQ: 20,0",
                          "notice other: OK"};
  }
  void commandBeforeTheBannerKeptOnlyByItsEcho() {
    QFETCH(QByteArray, module);
    QFETCH(QByteArrayList, answers);
    QFETCH(QByteArrayList, notices);
    DialogueRig rig;
    QByteArrayList answered;
    AtCommand query{.bytes = "AT+CSQ\r\n",
                    .prefixes = {"+CSQ:"},
                    .needsInformation = true,
                    .echoInAnswer = true};
    query.onAnswer = [&answered](const AtAnswer& answer) { answered << answer.bytes; };
    rig.Channel().Send(std::move(query));
    rig.Feed("\r\n+EIND: 128  ready!\r\n");
    rig.Feed(module);
    QCOMPARE(answered, answers);
    QCOMPARE(rig.events.Notices(), notices);
    QCOMPARE(rig.Channel().PendingCount(), 0);
  }
};

QTEST_GUILESS_MAIN(ModuleRestartTest)
#include "test_module_restart.moc"
