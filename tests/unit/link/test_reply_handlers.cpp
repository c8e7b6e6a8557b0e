// The dialogue's own handlers, as the window shows them: the echo-off
// command's answers, and the start-up banner, which means a restart and
// brings the echo-off after a moment. (The connection test, the rate switch,
// the upload and the send have tests of their own.)

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;

class ReplyHandlersTest : public QObject {
  Q_OBJECT
 private slots:
  void echoOffAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArrayList>("appends");
    QTest::addColumn<QByteArrayList>("statuses");
    QTest::newRow("echoed, then OK")
        << QByteArray("ATE0\r\n\r\nOK\r\n")
        << QByteArrayList{expected::GprsLabelBreak() + "ATE0\r\n\r\nOK\r\n"}
        << QByteArrayList{expected::StatusEchoOff()};
    // A module whose echo is off already: the OK is logged, nothing more.
    QTest::newRow("bare OK") << QByteArray("\r\nOK\r\n") << QByteArrayList{Replied("\r\nOK\r\n")}
                             << QByteArrayList{};
    QTest::newRow("ERROR") << QByteArray("ATE0\r\n\r\nERROR\r\n")
                           << QByteArrayList{Replied("ATE0\r\n\r\nERROR\r\n")} << QByteArrayList{};
    QTest::newRow("a notice first")
        << QByteArray("\r\n+CREG: 1\r\nATE0\r\n\r\nOK\r\n")
        << QByteArrayList{Replied("\r\n+CREG: 1\r\n"),
                          expected::GprsLabelBreak() + "ATE0\r\n\r\nOK\r\n"}
        << QByteArrayList{expected::StatusEchoOff()};
  }
  void echoOffAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArrayList, appends);
    QFETCH(QByteArrayList, statuses);
    DialogueRig rig;
    rig.answers = {{"ATE0\r\n", answer}};
    rig.dialogue.SwitchEchoOff();
    rig.Deliver();
    QCOMPARE(rig.Appends(), QByteArrayList{Sent("ATE0\r\n")} + appends);
    QCOMPARE(QByteArrayList(rig.panel.statuses), statuses);
    QCOMPARE(rig.Channel().PendingCount(), 0);
  }

  // The banner, fired by its line's end: logged without its closing line
  // break, with whatever came before it on its line; the echo-off follows
  // 10 ms later, and its answer is the module's.
  void bannerBringsTheEchoOff_data() {
    QTest::addColumn<QByteArray>("module");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("alone") << QByteArray("\r\n+EIND: 128  ready!\r\n")
                           << QByteArray("\r\n+EIND: 128  ready!");
    QTest::newRow("after noise on its line")
        << QByteArray("\x81\x82+EIND: 128  ready!\r\n") << QByteArray("\x81\x82+EIND: 128  ready!");
  }
  void bannerBringsTheEchoOff() {
    QFETCH(QByteArray, module);
    QFETCH(QByteArray, logged);
    DialogueRig rig;
    rig.Feed(module.chopped(1));
    QVERIFY(rig.panel.appends.isEmpty());
    rig.Feed(module.right(1));
    QCOMPARE(rig.Appends(), QByteArrayList{Replied(logged)});
    QVERIFY(rig.port.writes.isEmpty());  // not yet: the module needs its moment
    QVERIFY(rig.panel.statuses.isEmpty());
    QTRY_COMPARE(rig.Writes(), QByteArrayList{"ATE0\r\n"});
    rig.Feed("ATE0\r\n\r\nOK\r\n");
    QCOMPARE(rig.panel.status, expected::StatusEchoOff());
  }

  // A closed port ends the moment: no echo-off goes out for a banner heard
  // just before the close.
  void closeDropsTheBannersEchoOff() {
    DialogueRig rig;
    rig.Feed("\r\n+EIND: 128  ready!\r\n");
    rig.dialogue.ClosePort();
    QTest::qWait(50);
    QVERIFY(rig.port.writes.isEmpty());
  }
};

QTEST_GUILESS_MAIN(ReplyHandlersTest)
#include "test_reply_handlers.moc"
