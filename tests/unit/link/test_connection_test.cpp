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
    QVERIFY(rig.State().simQueryPending);
    rig.Deliver();
    QCOMPARE(rig.Appends(), monitor);
    QCOMPARE(rig.Flags(), 0);
    QVERIFY(rig.State().receiveBuffer.IsEmpty());
    // The test reports in the monitor only.
    QVERIFY(rig.panel.statuses.isEmpty());
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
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

  void signalVerdict_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("normal");
    const auto csq = [](const char* figure) {
      return QByteArray("\r\n+CSQ: ") + figure + ",99\r\n\r\nOK\r\n";
    };
    QTest::newRow("6") << csq("6") << false;
    QTest::newRow("7") << csq("7") << true;
    QTest::newRow("23") << csq("23") << true;
    QTest::newRow("29") << csq("29") << true;
    QTest::newRow("30") << csq("30") << false;
    QTest::newRow("31") << csq("31") << false;
    QTest::newRow("99") << csq("99") << false;
    QTest::newRow("no comma") << QByteArray("\r\n+CSQ: 23\r\n\r\nOK\r\n") << false;
    QTest::newRow("no comma after the figure, one before the answer")
        << QByteArray("x,\r\n+CSQ: 23\r\n\r\nOK\r\n") << false;
    QTest::newRow("no figure") << QByteArray("\r\n+CSQ: ,99\r\n\r\nOK\r\n") << false;
    // The figure is read after "+CSQ:", wherever the answer stands: bytes
    // in front of it (an echo nobody sent, a stray byte, other text with a
    // comma or a space) no longer move it.
    QTest::newRow("echoed command in front")
        << QByteArray("AT+CSQ\r\n\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("stray byte in front") << QByteArray("\n\r\n+CSQ: 15,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("text with a comma and a space in front")
        << QByteArray("a, b\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("a notice in front")
        << QByteArray("\r\n+CIEV: 2,3\r\n\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("two spaces") << QByteArray("\r\n+CSQ:  23,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("no space") << QByteArray("\r\n+CSQ:23,99 \r\n\r\nOK\r\n") << true;
    QTest::newRow("full-width figure")
        << QByteArray("\r\n+CSQ: \xA3\xB2\xA3\xB3,99\r\n\r\nOK\r\n") << true;
    QTest::newRow("full-width space before the figure") << QByteArray(
                                                               "\r\n+CSQ:\xA1\xA1"
                                                               "29,99\r\n\r\nOK\r\n")
                                                        << true;
  }
  void signalVerdict() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, normal);
    DialogueRig rig;
    rig.dialogue.Test().SetSignalQueryPending(true);
    rig.Feed(answer);
    // A notice in front was set aside, and logged, before the answer.
    const QByteArray notice = "\r\n+CIEV: 2,3\r\n";
    QByteArrayList appends;
    if (answer.startsWith(notice)) appends << Replied(notice);
    appends << Replied(answer.mid(appends.isEmpty() ? 0 : notice.size()))
            << (normal ? expected::VerdictSignalNormal() : expected::VerdictSignalAbnormal());
    QCOMPARE(rig.Appends(), appends);
    QVERIFY(!rig.State().signalQueryPending);
    QVERIFY(rig.port.writes.isEmpty());
  }

  // The SIM step's query empties the buffer, so the operator row, tested
  // later in the same call, waits for its own answer.
  void nextStepWaitsForItsOwnAnswer() {
    DialogueRig rig;
    rig.SetFlags(kSim | kOperator);
    const QByteArray both = "\r\n+ESIMS: 1\r\n+COPS: 0,0,\"X\"\r\n\r\nOK\r\n";
    rig.Feed(both);
    QCOMPARE(rig.Appends(),
             (QByteArrayList{Replied(both), expected::VerdictSimPresent(), Sent("AT+COPS?\r\n")}));
    QCOMPARE(rig.Flags(), int(kOperator));
  }

  // No step times out: a flag waits across an error, a closed port and a
  // reopening, and the late answer resumes the chain.
  void flagsOutliveErrorsAndPortClose() {
    DialogueRig rig;
    rig.port.open = false;
    rig.dialogue.Test().Start();
    QVERIFY(rig.port.writes.isEmpty());
    QCOMPARE(rig.Appends(), QByteArrayList{Sent("AT+ESIMS?\r\n")});
    QVERIFY(rig.State().simQueryPending);

    rig.Feed("\r\nERROR\r\n");
    QVERIFY(rig.State().simQueryPending);

    rig.port.open = true;
    rig.Feed(kSimYes);
    QCOMPARE(rig.Writes(), QByteArrayList{"AT+COPS?\r\n"});
    QCOMPARE(rig.Flags(), int(kOperator));
  }

  void clickDuringTestKeepsTheOtherFlags() {
    DialogueRig rig;
    rig.SetFlags(kOperator | kSignal | kBaud9600);
    rig.Feed("noise");
    rig.dialogue.Test().Start();
    QCOMPARE(rig.Flags(), int(kSim | kOperator | kSignal | kBaud9600));
    QCOMPARE(rig.Writes(), QByteArrayList{"AT+ESIMS?\r\n"});
    QVERIFY(rig.State().receiveBuffer.IsEmpty());
  }
};

QTEST_GUILESS_MAIN(ConnectionTestTest)
#include "test_connection_test.moc"
