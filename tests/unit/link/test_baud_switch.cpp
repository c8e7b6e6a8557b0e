// The temporary rate switch: the flip of the next rate (and of the caption
// drawn from it) at a click, and what the module's answer to the switch does.

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;

Q_DECLARE_METATYPE(zel::SwitchRate)

namespace {

const QByteArray kOk = "\r\nOK\r\n";

// The port-open state the completion leaves.
void PutInPortOpenState(DialogueRig& rig) {
  rig.panel.portBoxEnabled = false;
  rig.panel.rateBoxEnabled = false;
  rig.panel.toggleCaption = expected::CaptionClose();
  rig.dialogue.Show().SetActionButtonsDisabled(false);
  rig.panel.status = expected::StatusConnected();
}

}  // namespace

class BaudSwitchTest : public QObject {
  Q_OBJECT
 private slots:
  void click_data() {
    QTest::addColumn<SwitchRate>("rate");
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArray>("captionAfter");
    QTest::newRow("115200bps") << SwitchRate::Bps115200 << QByteArrayList{"AT+IPR=115200\r\n"}
                               << QByteArray("9600bps");
    QTest::newRow("9600bps") << SwitchRate::Bps9600 << QByteArrayList{"AT+IPR=9600\r\n"}
                             << QByteArray("115200bps");
  }
  void click() {
    QFETCH(SwitchRate, rate);
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, captionAfter);
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.dialogue.Rate().SetNextSwitchRate(rate);
    rig.dialogue.Rate().SwitchModuleBaudRate();
    QCOMPARE(rig.Writes(), writes);
    QCOMPARE(rig.Channel().PendingCount(), 1);
    QCOMPARE(rig.panel.baudCaption, captionAfter);
    QByteArrayList echoes;
    for (const QByteArray& w : writes) echoes << Sent(w);
    QCOMPARE(rig.Appends(), echoes);
    // Nothing else moves until the module answers.
    QCOMPARE(rig.port.closeCalls, 0);
    QVERIFY(rig.panel.AllActionButtonsDisabled(false));
    QVERIFY(!rig.panel.rateBoxEnabled);
  }

  // The next rate flips even when nothing could be written; nothing then
  // awaits an answer.
  void clickOnClosedPort() {
    DialogueRig rig;
    rig.port.open = false;
    rig.dialogue.Rate().SwitchModuleBaudRate();
    QVERIFY(rig.port.writes.isEmpty());
    QCOMPARE(rig.Channel().PendingCount(), 0);
    QCOMPARE(rig.panel.baudCaption, QByteArray("9600bps"));
    QCOMPARE(rig.Appends(), QByteArrayList{Sent("AT+IPR=115200\r\n")});
  }

  void completion() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.answers = {{"AT+IPR=115200\r\n", kOk}};
    rig.dialogue.Rate().SwitchModuleBaudRate();
    rig.Deliver();

    QCOMPARE(rig.Appends(), (QByteArrayList{Sent("AT+IPR=115200\r\n"), Replied(kOk)}));
    QCOMPARE(QByteArrayList(rig.panel.statuses), QByteArrayList{expected::StatusRate115200Set()});
    QCOMPARE(rig.port.closeCalls, 1);
    QVERIFY(!rig.port.IsOpen());
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
    QVERIFY(rig.panel.portBoxEnabled);
    QVERIFY(rig.panel.rateBoxEnabled);
    QCOMPARE(rig.panel.toggleCaption, expected::CaptionOpen());
    QCOMPARE(rig.panel.baudCaption, QByteArray("9600bps"));
    QCOMPARE(rig.panel.rateText, QStringLiteral("9600"));
    QCOMPARE(rig.Channel().PendingCount(), 0);
  }

  // Two clicks before an answer: the module answers in order, so the first
  // OK completes the first switch, whose close ends the second.
  void twoClicksBeforeTheOk() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.dialogue.Rate().SwitchModuleBaudRate();
    rig.dialogue.Rate().SwitchModuleBaudRate();
    QCOMPARE(rig.Writes(), (QByteArrayList{"AT+IPR=115200\r\n", "AT+IPR=9600\r\n"}));
    QCOMPARE(rig.Channel().PendingCount(), 2);
    QCOMPARE(rig.panel.baudCaption, QByteArray("115200bps"));

    rig.Feed(kOk);
    QCOMPARE(rig.Channel().PendingCount(), 0);
    QCOMPARE(QByteArrayList(rig.panel.statuses), QByteArrayList{expected::StatusRate115200Set()});
    QCOMPARE(rig.port.closeCalls, 1);
  }

  // An OK goes to the command it answers, never to another that awaits one:
  // a switch written after an upload start waits for its own.
  void okAnswersItsOwnCommand() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    int answered = 0;
    rig.Channel().Send(
        {.bytes = "AT^MMSUPSTART\r\n", .onAnswer = [&answered](const AtAnswer&) { ++answered; }});
    rig.dialogue.Rate().SwitchModuleBaudRate();

    rig.Feed(kOk);
    QCOMPARE(answered, 1);
    QCOMPARE(rig.port.closeCalls, 0);
    QVERIFY(rig.panel.AllActionButtonsDisabled(false));

    rig.Feed(kOk);
    QCOMPARE(answered, 1);
    QCOMPARE(rig.port.closeCalls, 1);
  }

  void answerToTheSwitch_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<int>("pendingAfter");
    QTest::addColumn<QByteArray>("captionAfter");
    QTest::newRow("bare OK") << kOk << true << true << 0 << QByteArray("9600bps");
    // Refused: the module keeps its rate; the button offers the same switch.
    QTest::newRow("ERROR") << QByteArray("\r\nERROR\r\n") << false << true << 0
                           << QByteArray("115200bps");
    QTest::newRow("+CME ERROR") << QByteArray("\r\n+CME ERROR: 4\r\n") << false << true << 0
                                << QByteArray("115200bps");
    // An echo line gone wrong is a notice; the OK after it still answers.
    QTest::newRow("OK after the echoed command, ended by CR only")
        << QByteArray("AT+IPR=115200\r\r\nOK\r\n") << true << true << 0 << QByteArray("9600bps");
    QTest::newRow("OK after the echoed command")
        << QByteArray("AT+IPR=115200\r\n\r\nOK\r\n") << true << true << 0 << QByteArray("9600bps");
    QTest::newRow("silence") << QByteArray() << false << false << 1 << QByteArray("9600bps");
  }
  void answerToTheSwitch() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, completed);
    QFETCH(bool, logged);
    QFETCH(int, pendingAfter);
    QFETCH(QByteArray, captionAfter);
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.answers = {{"AT+IPR=115200\r\n", answer}};
    rig.dialogue.Rate().SwitchModuleBaudRate();
    rig.Deliver();
    QCOMPARE(rig.Channel().PendingCount(), pendingAfter);
    QCOMPARE(rig.port.closeCalls, completed ? 1 : 0);
    QCOMPARE(rig.panel.appends.size() > 1, logged);
    QCOMPARE(rig.panel.baudCaption, captionAfter);
  }

  // A refused switch ends: the caption offers the refused rate again, and a
  // later bare OK, answering something else, completes nothing.
  void refusedSwitchWaitsForNoOk_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QByteArray>("captionAfter");
    QTest::newRow("one click, 115200") << 1 << QByteArray("115200bps");
    QTest::newRow("two clicks, each refused") << 2 << QByteArray("9600bps");
  }
  void refusedSwitchWaitsForNoOk() {
    QFETCH(int, clicks);
    QFETCH(QByteArray, captionAfter);
    DialogueRig rig;
    PutInPortOpenState(rig);
    for (int i = 0; i < clicks; ++i) rig.dialogue.Rate().SwitchModuleBaudRate();
    for (int i = 0; i < clicks; ++i) rig.Feed("\r\nERROR\r\n");
    QCOMPARE(rig.Channel().PendingCount(), 0);
    QCOMPARE(rig.panel.baudCaption, captionAfter);
    rig.Channel().Send({.bytes = "AT\r\n"});
    rig.Feed(kOk);
    QCOMPARE(rig.port.closeCalls, 0);
    QVERIFY(rig.panel.statuses.isEmpty());
    QVERIFY(rig.panel.AllActionButtonsDisabled(false));
  }

  // A second click that is refused puts back the rate (and caption) of that click.
  void refusedSecondSwitch() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.dialogue.Rate().SetNextSwitchRate(SwitchRate::Bps9600);
    rig.dialogue.Rate().SwitchModuleBaudRate();
    QCOMPARE(rig.panel.baudCaption, QByteArray("115200bps"));
    rig.Feed("\r\nERROR\r\n");
    QCOMPARE(rig.Channel().PendingCount(), 0);
    QCOMPARE(rig.panel.baudCaption, QByteArray("9600bps"));
  }
};

QTEST_GUILESS_MAIN(BaudSwitchTest)
#include "test_baud_switch.moc"
