// The temporary rate switch: the caption flip and flags of a click, and the
// completion that a bare OK runs.

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

const QByteArray kOk = "\r\nOK\r\n";

// The port-open state the completion leaves.
void PutInPortOpenState(DialogueRig& rig) {
  rig.panel.portBoxEnabled = false;
  rig.panel.rateBoxEnabled = false;
  rig.panel.toggleCaption = expected::CaptionClose();
  rig.dialogue.SetActionButtonsDisabled(false);
  rig.panel.status = expected::StatusConnected();
}

}  // namespace

class BaudSwitchTest : public QObject {
  Q_OBJECT
 private slots:
  void click_data() {
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("captionAfter");
    QTest::newRow("115200bps") << QByteArray("115200bps") << QByteArrayList{"AT+IPR=115200\r\n"}
                               << int(kBaud115200) << QByteArray("9600bps");
    QTest::newRow("9600bps") << QByteArray("9600bps") << QByteArrayList{"AT+IPR=9600\r\n"}
                             << int(kBaud9600) << QByteArray("115200bps");
    QTest::newRow("other caption") << QByteArray("115200") << QByteArrayList{} << 0
                                   << QByteArray("115200");
    QTest::newRow("empty caption") << QByteArray() << QByteArrayList{} << 0 << QByteArray();
  }
  void click() {
    QFETCH(QByteArray, caption);
    QFETCH(QByteArrayList, writes);
    QFETCH(int, flags);
    QFETCH(QByteArray, captionAfter);
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.panel.baudCaption = caption;
    rig.dialogue.SwitchModuleBaudRate();
    QCOMPARE(rig.Writes(), writes);
    QCOMPARE(rig.Flags(), flags);
    QCOMPARE(rig.panel.baudCaption, captionAfter);
    QByteArrayList echoes;
    for (const QByteArray& w : writes) echoes << Sent(w);
    QCOMPARE(rig.Appends(), echoes);
    // Nothing else moves until the module answers.
    QCOMPARE(rig.port.closeCalls, 0);
    QVERIFY(rig.panel.AllActionButtonsDisabled(false));
    QVERIFY(!rig.panel.rateBoxEnabled);
  }

  // The flag is set and the caption flips even when nothing could be written.
  void clickOnClosedPort() {
    DialogueRig rig;
    rig.port.open = false;
    rig.dialogue.SwitchModuleBaudRate();
    QVERIFY(rig.port.writes.isEmpty());
    QCOMPARE(rig.Flags(), int(kBaud115200));
    QCOMPARE(rig.panel.baudCaption, QByteArray("9600bps"));
    QCOMPARE(rig.Appends(), QByteArrayList{Sent("AT+IPR=115200\r\n")});
  }

  void completion() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.answers = {{"AT+IPR=115200\r\n", kOk}};
    rig.dialogue.SwitchModuleBaudRate();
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
    QCOMPARE(rig.Flags(), 0);
    QVERIFY(rig.State().receiveBuffer.IsEmpty());
  }

  void twoClicksBeforeTheOk() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.dialogue.SwitchModuleBaudRate();
    rig.dialogue.SwitchModuleBaudRate();
    QCOMPARE(rig.Writes(), (QByteArrayList{"AT+IPR=115200\r\n", "AT+IPR=9600\r\n"}));
    QCOMPARE(rig.Flags(), int(kBaud115200 | kBaud9600));
    QCOMPARE(rig.panel.baudCaption, QByteArray("115200bps"));

    rig.Feed(kOk);
    QCOMPARE(rig.Flags(), 0);
    QCOMPARE(QByteArrayList(rig.panel.statuses),
             (QByteArrayList{expected::StatusRate9600Set(), expected::StatusRate115200Set()}));
    QCOMPARE(rig.panel.status, expected::StatusRate115200Set());
    QCOMPARE(rig.port.closeCalls, 1);
  }

  // An OK that answers the upload start streams the picture; the switch
  // waits for the next bare OK.
  void uploadStartTakesTheFirstOk() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    int streams = 0;
    rig.dialogue.SetPictureStreamer([&] { ++streams; });
    rig.dialogue.SwitchModuleBaudRate();
    rig.dialogue.SetUploadStartPending(true);

    rig.Feed(kOk);
    QCOMPARE(streams, 1);
    QCOMPARE(rig.Flags(), int(kBaud115200));
    QCOMPARE(rig.port.closeCalls, 0);
    QVERIFY(rig.panel.AllActionButtonsDisabled(false));

    rig.Feed(kOk);
    QCOMPARE(streams, 1);
    QCOMPARE(rig.Flags(), 0);
    QCOMPARE(rig.port.closeCalls, 1);
  }

  void answerToTheSwitch_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("logged");
    QTest::newRow("bare OK") << kOk << true << true;
    QTest::newRow("ERROR") << QByteArray("\r\nERROR\r\n") << false << true;
    QTest::newRow("OK after the echoed command")
        << QByteArray("AT+IPR=115200\r\r\nOK\r\n") << false << false;
    QTest::newRow("silence") << QByteArray() << false << false;
  }
  void answerToTheSwitch() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, completed);
    QFETCH(bool, logged);
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.answers = {{"AT+IPR=115200\r\n", answer}};
    rig.dialogue.SwitchModuleBaudRate();
    rig.Deliver();
    QCOMPARE(rig.Flags(), completed ? 0 : int(kBaud115200));
    QCOMPARE(rig.port.closeCalls, completed ? 1 : 0);
    QCOMPARE(rig.panel.appends.size(), logged ? 2 : 1);
    QCOMPARE(rig.panel.baudCaption, QByteArray("9600bps"));
  }

  // Closing the port keeps the flag; after reopening, a bare OK to the
  // echo-off command completes the switch, whatever it answered.
  void pendingSwitchSurvivesReopen() {
    DialogueRig rig;
    PutInPortOpenState(rig);
    rig.dialogue.SwitchModuleBaudRate();
    rig.port.Close();
    rig.port.open = true;
    rig.answers = {{"ATE0\r\n", kOk}};
    rig.dialogue.SendToModule("ATE0\r\n", true);
    rig.Deliver();
    QCOMPARE(rig.Flags(), 0);
    QCOMPARE(rig.port.closeCalls, 2);
    QVERIFY(!rig.port.IsOpen());
    QCOMPARE(rig.panel.status, expected::StatusRate115200Set());
  }
};

QTEST_GUILESS_MAIN(BaudSwitchTest)
#include "test_baud_switch.moc"
