// What real modules say beyond the codes anybody lists, through the real
// window and the simulated module, each where it once did harm: a vendor's
// indication before the upload start's OK, a packet-domain event between
// MMS SENDING... and the outcome, three vendor lines before the connection
// test's answers, and a failure the module states (+CME ERROR). Each line is
// a notice in the monitor, and the step ends as the module meant it.

#include "support/app_rig.h"
#include "support/expected.h"
#include "support/module_answer.h"
#include "support/monitor_text.h"
#include "support/picture_files.h"
#include "ui/recipients_box.h"

#include <QtTest>

using zel::ActionButton;
using zel::test::Answer;
using zel::test::AppRig;
using zel::test::Bytes;
using zel::test::Replied;
using zel::test::Sent;
using zel::ui::ControlState;
namespace ex = zel::expected;

class E2eModuleWordsTest : public QObject {
  Q_OBJECT

 private slots:
  void vendorIndicationBeforeTheUploadStartsOk();
  void eventBetweenSendingAndTheOutcome();
  void vendorLinesBeforeTheThreeAnswers();
  void simNotInsertedEndsTheTest();
};

void E2eModuleWordsTest::vendorIndicationBeforeTheUploadStartsOk() {
  const QByteArray picture = zel::test::PictureBytes(3000);
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--say-before", "AT^MMSUPSTART:\\r\\n+QIND: SMS DONE\\r\\n"}));
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), picture));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();
  rig.Click(ActionButton::Upload);
  QCOMPARE(rig.NextEventNumber("picture", 10000), qint64(picture.size()));
  QTRY_COMPARE(rig.Status(), ex::StatusPictureUploaded());
  QCOMPARE(rig.PictureKept(), picture);
  QCOMPARE(rig.Monitor(), ex::PictureLengthLine(3000) + Sent(ex::kUploadStart) +
                              Replied("\r\n+QIND: SMS DONE\r\n") + Replied(ex::kOk) +
                              Sent(ex::kUploadEnd) + Replied(ex::kPictureUploadOk));
  // Nothing awaits an OK any more: the next one streams nothing.
  rig.Say(ex::kOk);
  QTest::qWait(300);
  QVERIFY(rig.ClosePort());
  QCOMPARE(rig.Recorded(),
           Bytes(ex::kEchoOff) + Bytes(ex::kUploadStart) + picture + Bytes(ex::kUploadEnd));
}

void E2eModuleWordsTest::eventBetweenSendingAndTheOutcome() {
  AppRig rig;
  QVERIFY(
      rig.Start({"--no-banner", "--say-before", "MMS SEND OK:\\r\\n+CGEV: ME PDN ACT 1\\r\\n"}));
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), zel::test::PictureBytes(600)));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.Click(ActionButton::Upload);
  QVERIFY(rig.WaitUntil([&] { return rig.Status() == ex::StatusPictureUploaded(); }, 10000));
  QTest::keyClicks(rig.Window().Recipients(), QStringLiteral("13800000000"));
  rig.ClickClear();
  rig.Click(ActionButton::Send);
  QTRY_COMPARE(rig.Status(), ex::StatusMmsSent());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  QCOMPARE(rig.Monitor(), Sent(ex::MmsSendCommand("13800000000")) + Replied(ex::kMmsSending) +
                              Replied("\r\n+CGEV: ME PDN ACT 1\r\n") + Replied(ex::kMmsSendOk));
}

void E2eModuleWordsTest::vendorLinesBeforeTheThreeAnswers() {
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--say-before", "AT+ESIMS:\\r\\n+CPIN: READY\\r\\n",
                     "--say-before", "AT+COPS:\\r\\nCall Ready\\r\\n", "--say-before",
                     "AT+CSQ:\\r\\n+ECSQ: 23,99\\r\\n"}));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();
  rig.Click(ActionButton::Test);
  const QByteArray monitor =
      Sent(ex::kSimQuery) + Replied("\r\n+CPIN: READY\r\n") + Replied(Answer("+ESIMS: 1")) +
      ex::VerdictSimPresent() + Sent(ex::kOperatorQuery) + Replied("\r\nCall Ready\r\n") +
      Replied(Answer("+COPS: 0,0,\"CHINA MOBILE\"")) + ex::VerdictRegistered() +
      Sent(ex::kSignalQuery) + Replied("\r\n+ECSQ: 23,99\r\n") + Replied(Answer("+CSQ: 23,99")) +
      ex::VerdictSignalNormal();
  QTRY_COMPARE(rig.Monitor(), monitor);
}

// SIM not inserted: the module refuses the query, the monitor says so at
// once, and the test can run again.
void E2eModuleWordsTest::simNotInsertedEndsTheTest() {
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--cme-error-on", "AT+ESIMS:10"}));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();
  rig.Click(ActionButton::Test);
  const QByteArray refused = Sent(ex::kSimQuery) + Replied("\r\n+CME ERROR: 10\r\n") +
                             ex::QueryRefusedPrefix() + "+CME ERROR: 10\r\n";
  QTRY_COMPARE(rig.Monitor(), refused);
  rig.Click(ActionButton::Test);
  QTRY_COMPARE(rig.Monitor(), refused + refused);
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
}

QTEST_MAIN(E2eModuleWordsTest)
#include "test_e2e_module_words.moc"
