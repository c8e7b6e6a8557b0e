// Bytes the module sent that are no complete line (noise, a line cut short):
// handed to the panel while it shows them, when a command is written, when
// the port closes and after a quiet second, each byte once; the line they
// turn out to begin is logged without what was shown. Without the display
// the log is as it always was. A complete line is always logged, as a reply
// or a notice, never as unrecognised bytes.

#include "dialogue_rig.h"
#include "link/non_printing.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;
namespace ex = zel::expected::monitor;

class UnrecognisedBytesTest : public QObject {
  Q_OBJECT

 private slots:
  void escapedOnOneLine_data();
  void escapedOnOneLine();
  void partialLineIsHandedOverWhenACommandIsWritten();
  void lineUnfinishedAtAWriteIsCutOnceItsBytesAreIn();
  void quietSecondHandsOverWhatIsHeld();
  void replyRowLogsOnlyWhatWasNotShown();
  void closeHandsOverWhatIsHeld();
  void withoutTheDisplayNothingIsHandedOverAndTheLogIsWhole();
  void matchedRepliesAreNotUnrecognised();
};

void UnrecognisedBytesTest::escapedOnOneLine_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("shown");
  QTest::newRow("unknown reply") << ex::kUnknownReply << ex::kUnknownReplyShown;
  QTest::newRow("printable stays") << QByteArray("OK +CSQ: 23,99") << QByteArray("OK +CSQ: 23,99");
  QTest::newRow("control, delete, high, backslash")
      << QByteArray("\x00\x1B\x7F\x80\xFF\\", 6) << QByteArray("\\x00\\x1B\\x7F\\x80\\xFF\\x5C");
  QTest::newRow("nothing") << QByteArray() << QByteArray();
}

void UnrecognisedBytesTest::escapedOnOneLine() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, shown);
  QCOMPARE(EscapeNonPrinting(bytes), shown);
}

void UnrecognisedBytesTest::partialLineIsHandedOverWhenACommandIsWritten() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  const QByteArray cut = ex::kUnknownReply.chopped(2);  // its line end never came
  rig.Feed(cut);
  QVERIFY(rig.panel.unrecognised.isEmpty());  // still being received
  rig.dialogue.SwitchEchoOff();
  QCOMPARE(rig.panel.unrecognised, QList<QByteArray>{cut});
  QCOMPARE(rig.panel.Monitor(), zel::expected::PcLabel() + zel::expected::kEchoOff.toByteArray());
  // Dropped with the write: the next has nothing to hand over.
  rig.dialogue.SwitchEchoOff();
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

// Bytes received before the write and delivered after it: the line they
// leave unfinished is cut where the write was, not glued to the answer.
void UnrecognisedBytesTest::lineUnfinishedAtAWriteIsCutOnceItsBytesAreIn() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.pending = "\r\n+ZZ: 1\r\n\r\nxyz";
  rig.dialogue.SwitchEchoOff();
  QVERIFY(rig.panel.unrecognised.isEmpty());  // not delivered yet
  rig.Deliver();
  QCOMPARE(rig.panel.unrecognised, QList<QByteArray>{"\r\nxyz"});
  rig.Feed("ATE0\r\n\r\nOK\r\n");  // its echo, then its OK
  QCOMPARE(rig.panel.status, zel::expected::StatusEchoOff());
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::quietSecondHandsOverWhatIsHeld() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed("\x81\x82garbage");
  QCoreApplication::processEvents();
  QVERIFY(rig.panel.unrecognised.isEmpty());
  QTRY_COMPARE_WITH_TIMEOUT(rig.panel.unrecognised,
                            QList<QByteArray>{QByteArray("\x81\x82garbage")}, 10000);
  // Handed over once: the write that drops the line adds nothing.
  rig.dialogue.SwitchEchoOff();
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::replyRowLogsOnlyWhatWasNotShown() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed("noise");
  QTRY_COMPARE_WITH_TIMEOUT(rig.panel.unrecognised, QList<QByteArray>{QByteArray("noise")}, 10000);
  // The banner completes the line the noise began: it is logged less what
  // the operator has already seen.
  rig.Feed(zel::expected::kBanner.toByteArray() + "\r\n");
  QCOMPARE(rig.panel.appends.value(0),
           zel::expected::GprsLabel() + zel::expected::kBanner.toByteArray());
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::closeHandsOverWhatIsHeld() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  const QByteArray cut = ex::kUnknownReply.chopped(2);
  rig.Feed(cut);
  rig.dialogue.ClosePort();
  QCOMPARE(rig.panel.unrecognised, QList<QByteArray>{cut});
  rig.port.open = true;
  rig.dialogue.SwitchEchoOff();
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::withoutTheDisplayNothingIsHandedOverAndTheLogIsWhole() {
  DialogueRig rig;
  rig.Feed("noise");
  rig.Channel().ReportUnrecognisedBytes();
  QTest::qWait(1200);  // a quiet second passes
  QVERIFY(rig.panel.unrecognised.isEmpty());
  rig.Feed(zel::expected::kBanner.toByteArray() + "\r\n");
  QCOMPARE(rig.panel.appends.value(0),
           zel::expected::GprsLabel() + "noise" + zel::expected::kBanner.toByteArray());
  rig.dialogue.SwitchEchoOff();
  QVERIFY(rig.panel.unrecognised.isEmpty());
}

void UnrecognisedBytesTest::matchedRepliesAreNotUnrecognised() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed("\r\nOK\r\n");
  rig.Feed("\r\nERROR\r\n");
  rig.dialogue.SwitchEchoOff();
  rig.Channel().ReportUnrecognisedBytes();
  QVERIFY2(rig.panel.unrecognised.isEmpty(), rig.panel.unrecognised.join('|').constData());
  QCOMPARE(rig.panel.appends.value(0), zel::expected::GprsLabel() + "\r\nOK\r\n");
  QCOMPARE(rig.panel.appends.value(1), zel::expected::GprsLabel() + "\r\nERROR\r\n");
}

QTEST_GUILESS_MAIN(UnrecognisedBytesTest)
#include "test_unrecognised_bytes.moc"
