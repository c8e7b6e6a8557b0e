// The connection test: the SIM, operator and signal steps as a chain driven by
// a scripted module, and the signal verdicts.

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

const QByteArray kSimYes = "\r\n+ESIMS: 1\r\n\r\nOK\r\n";
const QByteArray kSimNo = "\r\n+ESIMS: 0\r\n\r\nOK\r\n";
const QByteArray kCopsYes = "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n";
const QByteArray kCopsNo = "\r\n+COPS: 0\r\n\r\nOK\r\n";
const QByteArray kCsq23 = "\r\n+CSQ: 23,99\r\n\r\nOK\r\n";

}  // namespace

class ConnectionTestTest : public QObject {
  Q_OBJECT
 private slots:
  void chain_data() {
    QTest::addColumn<QByteArray>("simAnswer");
    QTest::addColumn<QByteArray>("operatorAnswer");
    QTest::addColumn<QByteArrayList>("monitor");

    QTest::newRow("SIM, registered, good signal")
        << kSimYes << kCopsYes
        << QByteArrayList{
               Sent("AT+ESIMS?\r\n"), Replied(kSimYes),  expected::VerdictSimPresent(),
               Sent("AT+COPS?\r\n"),  Replied(kCopsYes), expected::VerdictRegistered(),
               Sent("AT+CSQ\r\n"),    Replied(kCsq23),   expected::VerdictSignalNormal()};
    QTest::newRow("no SIM") << kSimNo << kCopsYes
                            << QByteArrayList{Sent("AT+ESIMS?\r\n"), Replied(kSimNo),
                                              expected::VerdictSimAbsent()};
    QTest::newRow("SIM, not registered")
        << kSimYes << kCopsNo
        << QByteArrayList{Sent("AT+ESIMS?\r\n"), Replied(kSimYes), expected::VerdictSimPresent(),
                          Sent("AT+COPS?\r\n"), Replied(kCopsNo)};
  }
  void chain() {
    QFETCH(QByteArray, simAnswer);
    QFETCH(QByteArray, operatorAnswer);
    QFETCH(QByteArrayList, monitor);
    DialogueRig rig;
    rig.panel.status = "before";
    rig.answers = {{"AT+ESIMS?\r\n", simAnswer},
                   {"AT+COPS?\r\n", operatorAnswer},
                   {"AT+CSQ\r\n", kCsq23}};
    rig.dialogue.Test().Start();
    QCOMPARE(rig.Channel().PendingCount(), 1);
    rig.Deliver();
    QCOMPARE(rig.Appends(), monitor);
    QCOMPARE(rig.Channel().PendingCount(), 0);
    // The test reports in the monitor only.
    QVERIFY(rig.panel.statuses.isEmpty());
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
  }

  // What a module says beyond any list, before each of the three answers,
  // changes no verdict: each line is a notice in the monitor, in its place.
  void noticesBeforeTheAnswersChangeNothing() {
    DialogueRig rig;
    const QByteArray cpin = "\r\n+CPIN: READY\r\n", ready = "\r\nCall Ready\r\n",
                     ecsq = "\r\n+ECSQ: 23,99\r\n";
    rig.answers = {{"AT+ESIMS?\r\n", cpin + kSimYes},
                   {"AT+COPS?\r\n", ready + kCopsYes},
                   {"AT+CSQ\r\n", ecsq + kCsq23}};
    rig.dialogue.Test().Start();
    rig.Deliver();
    QCOMPARE(rig.Appends(),
             (QByteArrayList{Sent("AT+ESIMS?\r\n"), Replied(cpin), Replied(kSimYes),
                             expected::VerdictSimPresent(), Sent("AT+COPS?\r\n"), Replied(ready),
                             Replied(kCopsYes), expected::VerdictRegistered(), Sent("AT+CSQ\r\n"),
                             Replied(ecsq), Replied(kCsq23), expected::VerdictSignalNormal()}));
    QCOMPARE(rig.events.Notices(),
             (QByteArrayList{"notice +CPIN: +CPIN: READY", "notice Call Ready: Call Ready",
                             "notice +ECSQ: +ECSQ: 23,99"}));
  }

  // A failure the module states ends the test at once, with a line that
  // says so; the test can run again.
  void refusedQueryEndsTheTest_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("SIM query, SIM not inserted")
        << QByteArray("AT+ESIMS?\r\n") << QByteArray("+CME ERROR: 10");
    QTest::newRow("operator query, ERROR") << QByteArray("AT+COPS?\r\n") << QByteArray("ERROR");
    QTest::newRow("signal query, +CME ERROR")
        << QByteArray("AT+CSQ\r\n") << QByteArray("+CME ERROR: 30");
  }
  void refusedQueryEndsTheTest() {
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, error);
    DialogueRig rig;
    rig.answers = {{"AT+ESIMS?\r\n", kSimYes}, {"AT+COPS?\r\n", kCopsYes}};
    const QByteArray refusal = "\r\n" + error + "\r\n";
    rig.answers[query] = refusal;
    rig.dialogue.Test().Start();
    rig.Deliver();
    QCOMPARE(rig.Appends().mid(rig.Appends().size() - 3),
             (QByteArrayList{Sent(query), Replied(refusal),
                             expected::QueryRefusedPrefix() + error + "\r\n"}));
    QCOMPARE(rig.Writes().last(), query);
    QCOMPARE(rig.Channel().PendingCount(), 0);
    QCOMPARE(rig.events.said.last(), "refused " + query.trimmed() + ": " + error);

    rig.answers[query] = kSimNo;
    rig.dialogue.Test().Start();
    QCOMPARE(rig.Writes().last(), QByteArray("AT+ESIMS?\r\n"));
  }

  // Every entry comes with its kind: a front end formats by kind, never by
  // the text. A notice between the query and its answer is no reply.
  void monitorEntriesCarryTheirKind() {
    DialogueRig rig;
    rig.answers = {{"AT+ESIMS?\r\n", "\r\nRING\r\n" + kSimNo}};
    rig.dialogue.Test().Start();
    rig.Deliver();
    QCOMPARE(rig.panel.kinds, (QList<MonitorEntry>{MonitorEntry::Command, MonitorEntry::Notice,
                                                   MonitorEntry::Reply, MonitorEntry::Verdict}));
    QCOMPARE(rig.panel.appends.last(), expected::VerdictSimAbsent());
  }

  // The whole chain, to the signal answer given here.
  void signalVerdict_data() {
    QTest::addColumn<QByteArray>("front");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("normal");
    const auto csq = [](const char* figure) {
      return QByteArray("\r\n+CSQ: ") + figure + ",99\r\n\r\nOK\r\n";
    };
    const QByteArray none;
    QTest::newRow("6") << none << csq("6") << false;
    QTest::newRow("7") << none << csq("7") << true;
    QTest::newRow("23") << none << csq("23") << true;
    QTest::newRow("29") << none << csq("29") << true;
    QTest::newRow("30") << none << csq("30") << false;
    QTest::newRow("31") << none << csq("31") << false;
    QTest::newRow("99") << none << csq("99") << false;
    QTest::newRow("no comma") << none << QByteArray("\r\n+CSQ: 23\r\n\r\nOK\r\n") << false;
    QTest::newRow("no comma after the figure, one in a line before the answer")
        << QByteArray("x,\r\n") << QByteArray("\r\n+CSQ: 23\r\n\r\nOK\r\n") << false;
    QTest::newRow("no figure") << none << QByteArray("\r\n+CSQ: ,99\r\n\r\nOK\r\n") << false;
    // The figure is read after "+CSQ:", wherever the answer stands: lines in
    // front of it (an echo, other text with a comma or a space, a notice)
    // are no part of the answer, and a stray line break only frames it.
    QTest::newRow("echoed command in front")
        << QByteArray("AT+CSQ\r\n") << QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("stray byte in front")
        << none << QByteArray("\n\r\n+CSQ: 15,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("text with a comma and a space in front")
        << QByteArray("a, b\r\n") << QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("a notice in front")
        << QByteArray("\r\n+CIEV: 2,3\r\n") << QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("two spaces") << none << QByteArray("\r\n+CSQ:  23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("no space") << none << QByteArray("\r\n+CSQ:23,99 \r\n\r\nOK\r\n") << true;
    QTest::newRow("full-width figure")
        << none << QByteArray("\r\n+CSQ: \xA3\xB2\xA3\xB3,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("full-width space before the figure") << none
                                                        << QByteArray(
                                                               "\r\n+CSQ:\xA1\xA1"
                                                               "29,99\r\n\r\nOK\r\n")
                                                        << true;
  }
  void signalVerdict() {
    QFETCH(QByteArray, front);
    QFETCH(QByteArray, answer);
    QFETCH(bool, normal);
    DialogueRig rig;
    rig.answers = {{"AT+ESIMS?\r\n", kSimYes},
                   {"AT+COPS?\r\n", kCopsYes},
                   {"AT+CSQ\r\n", front + answer}};
    rig.dialogue.Test().Start();
    rig.Deliver();
    QByteArrayList appends{Sent("AT+CSQ\r\n")};
    if (!front.isEmpty()) appends << Replied(front);
    appends << Replied(answer)
            << (normal ? expected::VerdictSignalNormal() : expected::VerdictSignalAbnormal());
    QCOMPARE(rig.Appends().mid(rig.Appends().size() - appends.size()), appends);
    QCOMPARE(rig.Writes().size(), 3);
  }

  // Asked again while a query awaits: the query goes out again, and its
  // one answer moves the chain on once.
  void clickWhileAQueryAwaits() {
    DialogueRig rig;
    rig.dialogue.Test().Start();
    rig.dialogue.Test().Start();
    QCOMPARE(rig.Writes(), (QByteArrayList{"AT+ESIMS?\r\n", "AT+ESIMS?\r\n"}));
    rig.Feed(kSimYes);
    QCOMPARE(rig.Writes().last(), QByteArray("AT+COPS?\r\n"));
    QCOMPARE(rig.Channel().PendingCount(), 1);
  }
};

QTEST_GUILESS_MAIN(ConnectionTestTest)
#include "test_connection_test.moc"
