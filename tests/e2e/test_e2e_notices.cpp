// A module that says more than it is asked, through the real window and
// the simulated module: unsolicited result codes, other makes' lines and
// lines on no list at moments of its own (between a command and its answer,
// inside answers, between MMS SENDING... and its outcome), and its echo back
// on after a restart whose banner never came. Every such line is logged as
// a notice and is no part of any answer; the road of one MMS goes on as with
// a quiet module, byte for byte.

#include "support/app_rig.h"
#include "support/expected.h"
#include "support/module_answer.h"
#include "support/monitor_text.h"
#include "ui/recipients_box.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using zel::ActionButton;
using zel::test::Answer;
using zel::test::AppRig;
using zel::test::Bytes;
using zel::test::Replied;
using zel::test::Sent;
using zel::ui::ControlState;
namespace ex = zel::expected;

namespace {

// Picture bytes without the end line's word in them.
QByteArray Filler(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator random(20250117);
  for (char& c : bytes) c = char(random.bounded(256));
  return bytes.contains(ex::kUploadEndWord) ? QByteArray() : bytes;
}

// The monitor without the lines set aside: each unsolicited code (the
// codes spelled out here) and each echo of a command, logged with the
// module's label. What is left is what a quiet module's road shows.
struct Stripped {
  QByteArray monitor;
  int notices = 0;
  int echoes = 0;
};
Stripped WithoutLinesSetAside(const QByteArray& monitor) {
  const QString label = QRegularExpression::escape(QString::fromLatin1(ex::GprsLabel()));
  const QRegularExpression notice(
      label +
      QStringLiteral("(\r\n)?(RING|NO CARRIER|Call Ready|\\+(CRING|CLIP|CREG|CGREG|CEREG|CIEV|CMTI|"
                     "CMT|CBM|CDS|CUSD|CTZV|EIND|CGEV|CPIN|QIND|ECSQ|XYZ):[^\r\n]*)\r\n"));
  const QRegularExpression echo(label + QStringLiteral("AT[^\r\n]*\r\n"));
  QString text = QString::fromLatin1(monitor);
  Stripped result;
  result.notices = int(text.count(notice));
  text.remove(notice);
  result.echoes = int(text.count(echo));
  text.remove(echo);
  result.monitor = text.toLatin1();
  return result;
}

}  // namespace

class E2eNoticesTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeRoadWithAModuleThatSaysMore_data();
  void wholeRoadWithAModuleThatSaysMore();
  void noticeAroundTheSignalAnswer_data();
  void noticeAroundTheSignalAnswer();
  void noticeBetweenSendingAndOutcome();
};

void E2eNoticesTest::wholeRoadWithAModuleThatSaysMore_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<bool>("notices");
  QTest::addColumn<bool>("echoes");
  QTest::newRow("notices, seed 3") << QStringList{"--notices", "3"} << true << false;
  QTest::newRow("notices, seed 77") << QStringList{"--notices", "77"} << true << false;
  QTest::newRow("echo back after a restart")
      << QStringList{"--echo-after-restart"} << false << true;
  QTest::newRow("both") << QStringList{"--notices", "5", "--echo-after-restart"} << true << true;
}

void E2eNoticesTest::wholeRoadWithAModuleThatSaysMore() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(bool, notices);
  QFETCH(bool, echoes);
  const QByteArray picture = Filler(20000);
  QVERIFY(!picture.isEmpty());

  AppRig rig;
  QVERIFY(rig.Start(moduleArgs << "--no-banner"));
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), picture));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  Stripped total;
  const auto stage = [&](const QByteArray& quiet) {
    const Stripped seen = WithoutLinesSetAside(rig.Monitor());
    total.notices += seen.notices;
    total.echoes += seen.echoes;
    rig.ClickClear();
    return seen.monitor == quiet ? QByteArray() : seen.monitor;
  };
  stage({});

  // The connection test: every verdict as with a quiet module.
  rig.Click(ActionButton::Test);
  QVERIFY(rig.WaitUntil([&] { return rig.Monitor().contains(ex::VerdictSignalNormal()); }, 10000));
  const QByteArray test = Sent(ex::kSimQuery) + Replied(Answer("+ESIMS: 1")) +
                          ex::VerdictSimPresent() + Sent(ex::kOperatorQuery) +
                          Replied(Answer("+COPS: 0,0,\"CHINA MOBILE\"")) + ex::VerdictRegistered() +
                          Sent(ex::kSignalQuery) + Replied(Answer("+CSQ: 23,99")) +
                          ex::VerdictSignalNormal();
  QCOMPARE(stage(test), QByteArray());

  // The upload: the stream starts on the module's OK, the picture arrives whole.
  rig.Click(ActionButton::Upload);
  QCOMPARE(rig.NextEventNumber("picture", 20000), qint64(picture.size()));
  QVERIFY(rig.WaitUntil([&] { return rig.Status() == ex::StatusPictureUploaded(); }, 10000));
  QCOMPARE(rig.PictureKept(), picture);
  QCOMPARE(stage(ex::PictureLengthLine(picture.size()) + Sent(ex::kUploadStart) + Replied(ex::kOk) +
                 Sent(ex::kUploadEnd) + Replied(ex::kPictureUploadOk)),
           QByteArray());

  // The send: its outcome reaches the status line and the buttons.
  QTest::keyClicks(rig.Window().Recipients(), QStringLiteral("13800000000"));
  rig.Click(ActionButton::Send);
  QVERIFY(rig.WaitUntil([&] { return rig.Status() == ex::StatusMmsSent(); }, 10000));
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  const QByteArray send = ex::MmsSendCommand("13800000000");
  QCOMPARE(stage(Sent(send) + Replied(ex::kMmsSending) + Replied(ex::kMmsSendOk)), QByteArray());

  // The module heard exactly what a quiet one would have.
  QVERIFY(rig.ClosePort());
  QCOMPARE(rig.Recorded(), Bytes(ex::kEchoOff) + Bytes(ex::kSimQuery) + Bytes(ex::kOperatorQuery) +
                               Bytes(ex::kSignalQuery) + Bytes(ex::kUploadStart) + picture +
                               Bytes(ex::kUploadEnd) + send);
  qInfo("lines set aside: %d notices, %d echoes", total.notices, total.echoes);
  QCOMPARE(total.notices > 0, notices);
  // The connection test's three queries, the upload's two commands and the send.
  QCOMPARE(total.echoes, echoes ? 6 : 0);
}

void E2eNoticesTest::noticeAroundTheSignalAnswer_data() {
  QTest::addColumn<QByteArray>("said");
  QTest::addColumn<QByteArray>("monitor");  // after the signal query
  const QByteArray ciev = "\r\n+CIEV: 2,3\r\n";
  const QByteArray csq = "\r\n+CSQ: 23,99\r\n";
  // A notice that moved the old fixed figure position made a good signal "abnormal".
  QTest::newRow("before it") << ciev + csq + Bytes(ex::kOk)
                             << Replied(ciev) + Replied(csq + Bytes(ex::kOk)) +
                                    ex::VerdictSignalNormal();
  QTest::newRow("inside it") << csq + ciev + Bytes(ex::kOk)
                             << Replied(ciev) + Replied(csq + Bytes(ex::kOk)) +
                                    ex::VerdictSignalNormal();
}

void E2eNoticesTest::noticeAroundTheSignalAnswer() {
  QFETCH(QByteArray, said);
  QFETCH(QByteArray, monitor);
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--silent-on", "AT+CSQ"}));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.Click(ActionButton::Test);
  QVERIFY(!rig.NextEvent("cmd AT+CSQ").isEmpty());
  QVERIFY(rig.WaitUntil([&] { return rig.Monitor().endsWith(Sent(ex::kSignalQuery)); }));
  rig.ClickClear();
  rig.Say(said);
  QTRY_COMPARE(rig.Monitor(), monitor);
  QCOMPARE(rig.app().Dialogue().Channel().PendingCount(), 0);
}

// One notice between the interim reply and the outcome: the outcome is
// shown and the action buttons come back.
void E2eNoticesTest::noticeBetweenSendingAndOutcome() {
  const QByteArray picture = Filler(3000);
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--mms-result", "none"}));
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), picture));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.Click(ActionButton::Upload);
  QVERIFY(rig.WaitUntil([&] { return rig.Status() == ex::StatusPictureUploaded(); }, 10000));
  QTest::keyClicks(rig.Window().Recipients(), QStringLiteral("13800000000"));
  rig.Click(ActionButton::Send);
  QTRY_COMPARE(rig.Status(), ex::StatusMmsSending());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::Sending));
  rig.ClickClear();

  rig.Say("\r\nRING\r\n");
  rig.Say(ex::kMmsSendOk);
  QTRY_COMPARE(rig.Status(), ex::StatusMmsSent());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  QCOMPARE(rig.Monitor(), Replied("\r\nRING\r\n") + Replied(ex::kMmsSendOk));
}

QTEST_MAIN(E2eNoticesTest)
#include "test_e2e_notices.moc"
